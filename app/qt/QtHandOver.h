#pragma once
// The hand-over of detector events from the port's dispatcher thread to the
// user-interface thread. Synchronize queues the job, wakes the user-interface
// thread and waits until the job has run. Every Qt event loop of that thread
// serves the wake-up, the nested loops of modal boxes included; ServePending
// runs waiting jobs directly (the port layer calls it while the
// user-interface thread itself waits for the dispatcher thread).
//
// The wake-up is an event counter watched by a socket notifier, not a Qt
// posted event: the jobs pass between threads only through our own lock,
// which thread checkers can see (Qt's own queue they cannot).
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include <memory>

#include "packet/HandOver.h"

class QSocketNotifier;

namespace platform {

class TQtHandOver final : public packet::THandOver {
public:
  // Create on the user-interface thread, once per application.
  TQtHandOver();
  ~TQtHandOver() override;

  bool InUiThread() const override;
  void Synchronize(const std::function<void()>& fn) override;
  void Post(std::function<void()> fn) override;
  void ServePending() override;

  TQtHandOver(const TQtHandOver&) = delete;
  TQtHandOver& operator=(const TQtHandOver&) = delete;

private:
  void WakeUp();
  void Woken();
  void RunPosted();

  struct TJob {
    const std::function<void()>* fn;
    bool done = false;
    std::exception_ptr error;
  };

  std::thread::id uiThread_;
  int wakeFd_;
  std::unique_ptr<QSocketNotifier> wakeNotifier_;
  std::mutex mutex_;
  std::condition_variable jobDone_;
  std::deque<TJob*> waiting_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace platform
