/*
 * Works off waiting events and due timers on one thread, then sleeps until the earliest timer or a
 * wake-up. Timers enter the loop's list when built and leave it when destroyed, so the loop must
 * outlive them.
 */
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

void TConsoleLoop::WakeUp() {
  std::lock_guard lock(mutex_);
  woken_ = true;
  wake_.notify_one();
}

void TConsoleLoop::Quit() {
  std::lock_guard lock(mutex_);
  quit_ = true;
  wake_.notify_one();
}

void TConsoleLoop::RunDueTimers() {
  // A handler may start or stop any timer: walk a snapshot and skip the
  // timers that are gone or no longer due.
  const auto snapshot = timers_;
  for (TLoopTimer* timer : snapshot) {
    if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end()) continue;
    if (!timer->due_ || Clock::now() < *timer->due_) continue;
    // Cleared before the handler runs, so that a Start inside the handler holds and is not wiped
    // afterwards.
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
    // The flag keeps a wake-up that comes between the work above and this wait; a bare notify
    // would be lost then.
    auto woken = [this] { return quit_ || woken_; };
    if (due)
      wake_.wait_until(lock, *due, woken);
    else
      wake_.wait(lock, woken);
    woken_ = false;
    if (quit_) break;
  }
  std::lock_guard lock(mutex_);
  // Cleared on the way out, so that a later Run on the same loop does not end at once.
  quit_ = false;
}

}  // namespace console
