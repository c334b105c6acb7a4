#include "app/console/ConsoleLoop.h"

#include <algorithm>

namespace console {

using Clock = std::chrono::steady_clock;

TLoopTimer::TLoopTimer(TConsoleLoop& loop, std::function<void()> onTimer)
    : loop_(loop), onTimer_(std::move(onTimer)) {
  loop_.timers_.push_back(this);
}

TLoopTimer::~TLoopTimer() { std::erase(loop_.timers_, this); }

void TLoopTimer::Start(std::chrono::milliseconds interval) { due_ = Clock::now() + interval; }

TConsoleLoop::TConsoleLoop() : thread_(std::this_thread::get_id()) {}

bool TConsoleLoop::InUiThread() const { return std::this_thread::get_id() == thread_; }

void TConsoleLoop::Synchronize(const std::function<void()>& fn) {
  if (InUiThread()) {
    fn();
    return;
  }
  TJob job{&fn, false, nullptr};
  std::unique_lock lock(mutex_);
  waiting_.push_back(&job);
  wake_.notify_one();
  jobDone_.wait(lock, [&] { return job.done; });
  lock.unlock();
  if (job.error) std::rethrow_exception(job.error);
}

void TConsoleLoop::Post(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  posted_.push_back(std::move(fn));
  wake_.notify_one();
}

void TConsoleLoop::Quit() {
  std::lock_guard lock(mutex_);
  quit_ = true;
  wake_.notify_one();
}

void TConsoleLoop::ServePending() {
  if (!InUiThread()) return;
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

void TConsoleLoop::RunPosted() {
  for (;;) {
    std::function<void()> job;
    {
      std::lock_guard lock(mutex_);
      if (posted_.empty()) return;
      job = std::move(posted_.front());
      posted_.pop_front();
    }
    try {
      job();
    } catch (...) {
      packet::HandleApplicationException(this, std::current_exception());
    }
  }
}

void TConsoleLoop::RunDueTimers() {
  // A handler may start or stop any timer: walk a snapshot and skip the
  // timers that are gone or no longer due.
  const auto snapshot = timers_;
  for (TLoopTimer* timer : snapshot) {
    if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end()) continue;
    if (!timer->due_ || Clock::now() < *timer->due_) continue;
    timer->due_.reset();
    try {
      timer->onTimer_();
    } catch (...) {
      packet::HandleApplicationException(timer, std::current_exception());
    }
  }
}

std::optional<Clock::time_point> TConsoleLoop::NextDue() const {
  std::optional<Clock::time_point> next;
  for (const TLoopTimer* timer : timers_)
    if (timer->due_ && (!next || *timer->due_ < *next)) next = timer->due_;
  return next;
}

void TConsoleLoop::Run() {
  for (;;) {
    ServePending();
    RunPosted();
    {
      std::lock_guard lock(mutex_);
      if (quit_) break;
    }
    RunDueTimers();

    const auto due = NextDue();
    std::unique_lock lock(mutex_);
    auto woken = [this] { return quit_ || !waiting_.empty() || !posted_.empty(); };
    if (due)
      wake_.wait_until(lock, *due, woken);
    else
      wake_.wait(lock, woken);
    if (quit_) break;
  }
  std::lock_guard lock(mutex_);
  quit_ = false;
}

}  // namespace console
