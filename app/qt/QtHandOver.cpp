#include "app/qt/QtHandOver.h"

#include <QCoreApplication>
#include <QEvent>

#include "app/qt/ExceptionBox.h"

namespace platform {
namespace {

const QEvent::Type kWakeUp = static_cast<QEvent::Type>(QEvent::registerEventType());

TQtHandOver* instance = nullptr;

}  // namespace

TQtHandOver::TQtHandOver() : uiThread_(std::this_thread::get_id()) { instance = this; }

TQtHandOver::~TQtHandOver() {
  if (instance == this) instance = nullptr;
}

bool TQtHandOver::InUiThread() const { return std::this_thread::get_id() == uiThread_; }

void TQtHandOver::Synchronize(const std::function<void()>& fn) {
  if (InUiThread()) {
    fn();
    return;
  }
  TJob job{&fn, false, nullptr};
  std::unique_lock lock(mutex_);
  waiting_.push_back(&job);
  // Whichever event loop runs on the user-interface thread serves it.
  QCoreApplication::postEvent(this, new QEvent(kWakeUp));
  jobDone_.wait(lock, [&] { return job.done; });
  lock.unlock();
  if (job.error) std::rethrow_exception(job.error);
}

void TQtHandOver::Post(std::function<void()> fn) {
  QMetaObject::invokeMethod(
      this, [this, fn = std::move(fn)] { RunGuarded(this, fn); }, Qt::QueuedConnection);
}

void TQtHandOver::ServePending() {
  for (;;) {
    std::unique_lock lock(mutex_);
    if (waiting_.empty()) return;
    TJob* job = waiting_.front();
    waiting_.pop_front();
    lock.unlock();
    std::exception_ptr error;
    try {
      (*job->fn)();
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    job->error = error;
    job->done = true;
    jobDone_.notify_all();
  }
}

void TQtHandOver::customEvent(QEvent* event) {
  if (event->type() == kWakeUp) ServePending();
}

void ServeWaitingHandOvers() {
  if (instance != nullptr) instance->ServePending();
}

}  // namespace platform
