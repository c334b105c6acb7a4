#pragma once
// The requests to stop that come from outside: Ctrl+C, and on POSIX also
// SIGTERM and SIGHUP. onStop runs on a thread of its own (never in a signal
// handler), with the signal's number, for every request.
//
// Create it first thing in main, before any other thread starts: on POSIX
// the signals are blocked for the whole process from then on, and taken by
// the object's own thread alone.
#include <functional>
#include <memory>

namespace console {

class TStopSignals {
public:
  explicit TStopSignals(std::function<void(int signal)> onStop);
  ~TStopSignals();
  TStopSignals(const TStopSignals&) = delete;
  TStopSignals& operator=(const TStopSignals&) = delete;

private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

}  // namespace console
