#pragma once
// SIGTERM, SIGINT and SIGHUP end the program the same orderly way as closing
// its window. The signal handler only writes to a pipe; the user-interface
// thread reads it and runs the given function from its event loop.
#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform {

class TQuitSignals {
public:
  // Create once, on the user-interface thread, after the application object.
  explicit TQuitSignals(std::function<void()> onSignal);
  ~TQuitSignals();
  TQuitSignals(const TQuitSignals&) = delete;
  TQuitSignals& operator=(const TQuitSignals&) = delete;

private:
  std::function<void()> onSignal_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace platform
