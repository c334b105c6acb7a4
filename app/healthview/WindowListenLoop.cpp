// The listening loop of a window: jobs go through the program's hand-over,
// timers are the toolkit's single shot, checked against the steady clock
// since a single shot may come a little early.
#include <chrono>
#include <optional>
#include <stdexcept>

#include "app/healthview/HealthSession.h"
#include "app/platform/ExceptionBox.h"
#include "app/platform/SingleShot.h"
#include "packet/HandOver.h"

namespace healthview {

namespace {

using Clock = std::chrono::steady_clock;

// due_ holds the moment the handler may run, and is empty while the timer is stopped or has fired.
class TWindowTimer final : public listening::TListenTimer {
public:
  explicit TWindowTimer(std::function<void()> onTimer)
      : onTimer_(std::move(onTimer)), shot_([this] { Expired(); }) {}

  void Start(std::chrono::milliseconds interval) override {
    // Each Start replaces the deadline, so a restart while running waits a full interval from the
    // latest call.
    due_ = Clock::now() + interval;
    shot_.Start(static_cast<unsigned>(interval.count()));
  }
  void Stop() override {
    shot_.Stop();
    due_.reset();
  }

private:
  void Expired() {
    if (!due_) return;
    const auto now = Clock::now();
    // A shot that comes 3.2 ms early is started again for 4 ms: rounding up keeps a remainder
    // under 1 ms from becoming a shot of zero.
    if (now < *due_) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due_ - now);
      shot_.Start(static_cast<unsigned>(left.count()));
      return;
    }
    // Cleared before the handler runs, so that a Start made inside the handler keeps the deadline
    // it sets.
    due_.reset();
    platform::RunGuarded(this, onTimer_);
  }

  std::function<void()> onTimer_;
  platform::TSingleShot shot_;
  std::optional<Clock::time_point> due_;
};

class TWindowListenLoop final : public listening::TListenLoop {
public:
  TWindowListenLoop() : handOver_(packet::HandOver()) {
    // Checked once here, since Post uses the pointer without a check.
    if (!handOver_) throw std::logic_error("the window's listening needs the program's hand-over");
  }
  void Post(std::function<void()> job) override { handOver_->Post(std::move(job)); }
  std::unique_ptr<listening::TListenTimer> NewTimer(std::function<void()> onTimer) override {
    return std::make_unique<TWindowTimer>(std::move(onTimer));
  }

private:
  // Borrowed from packet::HandOver(); not deleted here.
  packet::THandOver* handOver_;
};

}  // namespace

std::unique_ptr<listening::TListenLoop> NewWindowListenLoop() { return std::make_unique<TWindowListenLoop>(); }

}  // namespace healthview
