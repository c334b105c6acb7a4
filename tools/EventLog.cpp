/*
 * Serialises terminal lines and timed log events under one mutex, so that threads sharing the
 * object don't mix their lines.
 */
#include "EventLog.h"

#include <iostream>
#include <stdexcept>

namespace sim {

EventLog::EventLog(const std::string& logPath) : logPath_(logPath) {
  if (logPath.empty()) return;
  log_.open(logPath, std::ios::app);
  if (!log_) throw std::runtime_error("cannot open the event log " + logPath);
}

void EventLog::Say(std::string_view message) {
  const std::lock_guard lock(mutex_);
  std::cout << message << std::endl;
}

void EventLog::Record(std::chrono::steady_clock::time_point when, std::string_view event) {
  const std::lock_guard lock(mutex_);
  if (!log_.is_open()) return;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
  // The flush hands each event to the system at once, so a write error shows in the check below.
  log_ << ns << ' ' << event << std::endl;
  // The stream's error state is not cleared, so every later event repeats this message.
  if (!log_) std::cerr << "receiver_sim: cannot write to the event log " << logPath_ << '\n';
}

}  // namespace sim
