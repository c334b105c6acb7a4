#pragma once
// What the simulator tells: short lines for the person at the terminal, and,
// when asked for, a machine-readable log of timed events for measurements.
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

namespace sim {

class EventLog {
public:
  // logPath empty: no event log.
  explicit EventLog(const std::string& logPath);

  // A line on standard output.
  void Say(std::string_view message);

  // "<nanoseconds on the monotonic clock> <event>" in the event log.
  void Record(std::chrono::steady_clock::time_point when, std::string_view event);

private:
  std::mutex mutex_;
  std::string logPath_;
  std::ofstream log_;
};

}  // namespace sim
