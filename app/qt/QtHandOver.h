#pragma once
// The hand-over of detector events from the port's dispatcher thread to the
// user-interface thread, woken through Qt: every Qt event loop of that thread
// serves it, the nested loops of modal boxes included.
//
// The wake-up is an event counter watched by a socket notifier, not a Qt
// posted event: the jobs pass between threads only through our own lock,
// which thread checkers can see (Qt's own queue they cannot).
#include <memory>

#include "packet/QueuedHandOver.h"

class QSocketNotifier;

namespace platform {

class TQtHandOver final : public packet::TQueuedHandOver {
public:
  // Create on the user-interface thread, once per application.
  TQtHandOver();
  ~TQtHandOver() override;

private:
  void WakeUp() override;
  void Woken();

  int wakeFd_;
  std::unique_ptr<QSocketNotifier> wakeNotifier_;
};

}  // namespace platform
