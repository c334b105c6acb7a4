/*
 * Calls a function once, ms milliseconds after Start, through a precise Qt timer. Start on a
 * running timer begins the wait anew; Stop cancels it.
 */
#include "app/platform/SingleShot.h"

#include <QTimer>

namespace platform {

struct TSingleShot::TImpl {
  QTimer timer;
};

TSingleShot::TSingleShot(std::function<void()> expired) : impl_(std::make_unique<TImpl>()) {
  impl_->timer.setTimerType(Qt::PreciseTimer);
  impl_->timer.setSingleShot(true);
  QObject::connect(&impl_->timer, &QTimer::timeout, std::move(expired));
}

TSingleShot::~TSingleShot() = default;

void TSingleShot::Start(unsigned ms) { impl_->timer.start(static_cast<int>(ms)); }

void TSingleShot::Stop() { impl_->timer.stop(); }

}  // namespace platform
