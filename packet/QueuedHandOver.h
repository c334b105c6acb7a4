#pragma once
// The hand-over's queues, written once for every user-interface loop: a
// worker thread's Synchronize queues its job, wakes the loop and waits until
// the job has run; Post queues a job without waiting. The loop's thread runs
// them when it is woken (ServePending, then RunPosted); a toolkit supplies
// only the wake-up.
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "packet/HandOver.h"

namespace packet {

class TQueuedHandOver : public THandOver {
public:
  // The creating thread is the user-interface thread.
  TQueuedHandOver();
  TQueuedHandOver(const TQueuedHandOver&) = delete;
  TQueuedHandOver& operator=(const TQueuedHandOver&) = delete;

  bool InUiThread() const override;
  void Synchronize(const std::function<void()>& fn) override;
  void Post(std::function<void()> fn) override;
  // Runs the Synchronize jobs waiting now. Does nothing off the
  // user-interface thread, so that it can serve as the port's wait hook
  // whichever thread waits.
  void ServePending() override;

protected:
  // On the user-interface thread: runs the posted jobs; what a job throws
  // goes to the application's exception handler.
  void RunPosted();
  // Called from any thread, without the queues' lock, whenever a job was
  // queued: the loop is to call ServePending and RunPosted soon.
  virtual void WakeUp() = 0;

private:
  struct TJob {
    const std::function<void()>* fn;
    bool done = false;
    std::exception_ptr error;
  };

  std::thread::id uiThread_;
  std::mutex mutex_;
  std::condition_variable jobDone_;
  std::deque<TJob*> waiting_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace packet
