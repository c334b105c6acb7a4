#pragma once
// What listening asks of the thread it runs on (the console's loop, or a
// window's user-interface thread): jobs posted to it from the port's
// dispatcher thread, and one-shot timers on it. Every handler runs on that
// thread, one at a time.
#include <chrono>
#include <functional>
#include <memory>

namespace listening {

class TListenTimer {
public:
  virtual ~TListenTimer() = default;
  // Starts a full interval, also when the timer was running. The handler
  // runs once the interval has passed: never early.
  virtual void Start(std::chrono::milliseconds interval) = 0;
  virtual void Stop() = 0;
};

class TListenLoop {
public:
  virtual ~TListenLoop() = default;
  // From any thread.
  virtual void Post(std::function<void()> job) = 0;
  // Used on the loop's thread only, and destroyed before the loop.
  virtual std::unique_ptr<TListenTimer> NewTimer(std::function<void()> onTimer) = 0;
};

}  // namespace listening
