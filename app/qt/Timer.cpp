#include "app/qt/Timer.h"

#include "app/qt/ExceptionBox.h"
#include "app/qt/QtHandOver.h"

namespace platform {

TTimer::TTimer(port::TComponent* owner) : port::TComponent(owner) {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Expired(); });
  UpdateTimer();
}

TTimer::~TTimer() {
  BeginDestroy();
  timer_.stop();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned ms) {
  if (ms == interval_) return;
  interval_ = ms;
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  ++generation_;
  timer_.stop();
  if (!enabled_ || interval_ == 0) return;
  period_.start();
  timer_.start(static_cast<int>(interval_));
}

void TTimer::Expired() {
  if (!enabled_) return;
  // Qt may wake us a little before the interval is over; wait out the rest.
  const qint64 elapsed = period_.elapsed();
  if (elapsed < interval_) {
    timer_.start(static_cast<int>(interval_ - elapsed));
    return;
  }
  const unsigned long generation = generation_;
  ServeWaitingHandOvers();
  // A waiting detector event may have stopped the timer, or stopped and
  // started it again: either way this interval is over without an event.
  if (generation != generation_) return;
  period_.start();
  timer_.start(static_cast<int>(interval_));
  RunGuarded(this, [this] {
    if (OnTimer) OnTimer(this);
  });
}

}  // namespace platform
