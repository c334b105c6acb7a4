#include "app/qt/QtHandOver.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

#include <QSocketNotifier>

#include "app/platform/ExceptionBox.h"

namespace platform {

TQtHandOver::TQtHandOver()
    : uiThread_(std::this_thread::get_id()), wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (wakeFd_ < 0) throw std::runtime_error(std::string("hand-over wake-up: ") + std::strerror(errno));
  wakeNotifier_ = std::make_unique<QSocketNotifier>(wakeFd_, QSocketNotifier::Read);
  QObject::connect(wakeNotifier_.get(), &QSocketNotifier::activated, [this] { Woken(); });
}

TQtHandOver::~TQtHandOver() {
  wakeNotifier_.reset();
  close(wakeFd_);
}

void TQtHandOver::WakeUp() {
  const std::uint64_t one = 1;
  if (write(wakeFd_, &one, sizeof one) < 0 && errno != EAGAIN)
    std::cerr << "hand-over: cannot wake the user-interface thread: " << std::strerror(errno) << std::endl;
}

void TQtHandOver::Woken() {
  std::uint64_t count = 0;
  while (read(wakeFd_, &count, sizeof count) > 0) {
  }
  ServePending();
  RunPosted();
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
  WakeUp();
  jobDone_.wait(lock, [&] { return job.done; });
  lock.unlock();
  if (job.error) std::rethrow_exception(job.error);
}

void TQtHandOver::Post(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(fn));
  }
  WakeUp();
}

void TQtHandOver::RunPosted() {
  for (;;) {
    std::function<void()> job;
    {
      std::lock_guard lock(mutex_);
      if (posted_.empty()) return;
      job = std::move(posted_.front());
      posted_.pop_front();
    }
    RunGuarded(this, job);
  }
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

}  // namespace platform
