#pragma once
// The requests to stop that come from outside: Ctrl+C, SIGTERM and SIGHUP
// on POSIX; Ctrl+C, Ctrl+Break and a closed console window on Windows (given
// as SIGINT, or SIGTERM for the window). onStop runs on a thread of its own,
// never in a signal handler, with the signal's number, for every request.
//
// Create it before the port's threads start: on POSIX the signals are
// blocked for the whole process from then on, and taken by the object's own
// thread alone. Close the port before it goes: on Windows a closed console
// window ends the process as soon as this object lets its handler return.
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
