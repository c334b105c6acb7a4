#pragma once
// The hand-over of detector events from the port's dispatcher thread to the
// user-interface thread. Synchronize queues the job, wakes the user-interface
// thread with a posted event and waits until the job has run. Every Qt event
// loop of that thread serves the wake-up, the nested loops of modal boxes
// included; ServePending runs waiting jobs directly (the port layer calls it
// while the user-interface thread itself waits for the dispatcher thread).
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include <QObject>

#include "packet/HandOver.h"

namespace platform {

class TQtHandOver final : public QObject, public packet::THandOver {
public:
  // Create on the user-interface thread, once per application.
  TQtHandOver();
  ~TQtHandOver() override;

  bool InUiThread() const override;
  void Synchronize(const std::function<void()>& fn) override;
  void Post(std::function<void()> fn) override;
  void ServePending() override;

protected:
  void customEvent(QEvent* event) override;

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
};

// Runs the hand-overs waiting right now, if a hand-over exists. The timer
// calls this before its own event, so that a detector's event that is
// already waiting is handled first.
void ServeWaitingHandOvers();

}  // namespace platform
