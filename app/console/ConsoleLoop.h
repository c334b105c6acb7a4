#pragma once
// The console program's user-interface thread: its main thread runs this
// loop, which takes the detectors' events from the port's dispatcher thread,
// jobs posted from other threads, and its own timers, one at a time. Between
// them it sleeps on a condition variable: no polling.
//
// In each round the hand-overs waiting go first, then posted jobs, then the
// timers that are due, so a detector's event that waits at the moment a
// timer falls due is handled before the timer's.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/listening/ListenLoop.h"
#include "packet/QueuedHandOver.h"

namespace console {

class TConsoleLoop;

// A one-shot timer of the loop. Its handler runs on the loop's thread once
// the interval has passed on the steady clock: never early. Used on the
// loop's thread only.
class TLoopTimer final : public listening::TListenTimer {
public:
  TLoopTimer(TConsoleLoop& loop, std::function<void()> onTimer);
  ~TLoopTimer() override;
  TLoopTimer(const TLoopTimer&) = delete;
  TLoopTimer& operator=(const TLoopTimer&) = delete;

  // Starts a full interval, also when the timer was running.
  void Start(std::chrono::milliseconds interval) override;
  void Stop() override { due_.reset(); }
  bool Running() const { return due_.has_value(); }

private:
  friend class TConsoleLoop;
  TConsoleLoop& loop_;
  std::function<void()> onTimer_;
  std::optional<std::chrono::steady_clock::time_point> due_;
};

class TConsoleLoop final : public packet::TQueuedHandOver, public listening::TListenLoop {
public:
  // The calling thread becomes the loop's thread.
  TConsoleLoop() = default;

  // Runs rounds until Quit; the round in progress is finished first.
  void Run();
  // From any thread.
  void Quit();
  void Post(std::function<void()> job) override { TQueuedHandOver::Post(std::move(job)); }
  std::unique_ptr<listening::TListenTimer> NewTimer(std::function<void()> onTimer) override {
    return std::make_unique<TLoopTimer>(*this, std::move(onTimer));
  }

private:
  friend class TLoopTimer;

  void WakeUp() override;
  void RunDueTimers();
  std::optional<std::chrono::steady_clock::time_point> NextDue() const;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
  bool quit_ = false;
  // The loop's thread alone touches the timers.
  std::vector<TLoopTimer*> timers_;
};

}  // namespace console
