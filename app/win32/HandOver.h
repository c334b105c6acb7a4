#pragma once
// The hand-over of detector events to the user-interface thread, woken by a
// message to the program's message window: every message loop of that
// thread serves it, the modal loops of boxes included.
#include "packet/QueuedHandOver.h"

namespace win32 {

class TWin32HandOver final : public packet::TQueuedHandOver {
public:
  // Create on the user-interface thread, once per program.
  TWin32HandOver();

  // The wake-up's message arrived.
  void Woken();

private:
  void WakeUp() override;
};

}  // namespace win32
