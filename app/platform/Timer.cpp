#include "app/platform/Timer.h"

#include "app/platform/ExceptionBox.h"
#include "packet/HandOver.h"

namespace platform {

using Clock = std::chrono::steady_clock;

TTimer::TTimer(port::TComponent* owner) : port::TComponent(owner), shot_([this] { Expired(); }) { UpdateTimer(); }

TTimer::~TTimer() {
  BeginDestroy();
  shot_.Stop();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned ms) {
  if (ms == interval_) return;
  interval_ = ms;
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  ++generation_;
  shot_.Stop();
  if (!enabled_ || interval_ == 0) return;
  periodStart_ = Clock::now();
  shot_.Start(interval_);
}

void TTimer::Expired() {
  if (!enabled_) return;
  // The toolkit may wake us a little before the interval is over; wait out
  // the rest.
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - periodStart_).count();
  if (elapsed < interval_) {
    shot_.Start(static_cast<unsigned>(interval_ - elapsed));
    return;
  }
  const unsigned long generation = generation_;
  // A detector's event that is already waiting goes first.
  if (packet::THandOver* handOver = packet::HandOver()) handOver->ServePending();
  // A waiting detector event may have stopped the timer, or stopped and
  // started it again: either way this interval is over without an event.
  if (generation != generation_) return;
  periodStart_ = Clock::now();
  shot_.Start(interval_);
  RunGuarded(this, [this] {
    if (OnTimer) OnTimer(this);
  });
}

}  // namespace platform
