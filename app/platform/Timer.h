#pragma once
// The timer component: while Enabled, raises OnTimer every Interval
// milliseconds from the user-interface thread's event loops (the nested loops
// of modal boxes included).
//
// Never early: the check's 500 ms window must not be cut short. Setting
// Enabled to the value it has does nothing; enabling a disabled timer starts
// a full interval. A detector's event that is already waiting for the
// user-interface thread is handled before a due timer event.
#include <chrono>

#include "app/platform/SingleShot.h"
#include "port/Component.h"

namespace platform {

class TTimer final : public port::TComponent {
public:
  explicit TTimer(port::TComponent* owner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned ms);

  port::TNotifyEvent OnTimer;

private:
  void UpdateTimer();
  void Expired();

  bool enabled_ = true;
  unsigned interval_ = 1000;
  TSingleShot shot_;
  std::chrono::steady_clock::time_point periodStart_;  // the current interval's
  unsigned long generation_ = 0;  // counts stops and starts
};

}  // namespace platform
