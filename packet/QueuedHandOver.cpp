#include "packet/QueuedHandOver.h"

namespace packet {

TQueuedHandOver::TQueuedHandOver() : uiThread_(std::this_thread::get_id()) {}

bool TQueuedHandOver::InUiThread() const { return std::this_thread::get_id() == uiThread_; }

void TQueuedHandOver::Synchronize(const std::function<void()>& fn) {
  if (InUiThread()) {
    fn();
    return;
  }
  TJob job{&fn, false, nullptr};
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back(&job);
  }
  // Whichever loop runs on the user-interface thread serves it.
  WakeUp();
  std::unique_lock lock(mutex_);
  jobDone_.wait(lock, [&] { return job.done; });
  lock.unlock();
  if (job.error) std::rethrow_exception(job.error);
}

void TQueuedHandOver::Post(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(fn));
  }
  WakeUp();
}

void TQueuedHandOver::ServePending() {
  if (!InUiThread()) return;
  for (;;) {
    std::unique_lock lock(mutex_);
    if (waiting_.empty()) return;
    TJob* job = waiting_.front();
    waiting_.pop_front();
    const bool more = !waiting_.empty() || !posted_.empty();
    lock.unlock();
    // The job may run a nested loop (a modal box); the wake-up that brought
    // the jobs still queued has been spent, so that loop needs its own.
    if (more) WakeUp();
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

void TQueuedHandOver::RunPosted() {
  for (;;) {
    std::function<void()> job;
    bool more = false;
    {
      std::lock_guard lock(mutex_);
      if (posted_.empty()) return;
      job = std::move(posted_.front());
      posted_.pop_front();
      more = !waiting_.empty() || !posted_.empty();
    }
    if (more) WakeUp();
    try {
      job();
    } catch (...) {
      HandleApplicationException(this, std::current_exception());
    }
  }
}

}  // namespace packet
