#pragma once
// Time in a recording of a receiver's output, from the recording itself:
// the tag blocks' "c:" (UNIX time) where lines carry them, else the GPS's
// own times of day in RMC and GGA, else none.
#include <cstdint>
#include <optional>
#include <string_view>

namespace health {

enum class TRecordingTime { kTagBlocks, kGpsTimes, kNone };

// A line's tag block time ("\c:1766041200*hh\..."), in milliseconds since
// 1970; c: in seconds, or in milliseconds when as large as those are.
std::optional<std::int64_t> TagBlockTimeMs(std::string_view line);
// The time of day of an RMC or GGA sentence (hhmmss or hhmmss.ss), in
// milliseconds since midnight.
std::optional<std::int64_t> GpsTimeOfDayMs(std::string_view line);

// Which time a recording gives: tag blocks if any line has one, else GPS
// times if any, else none. Fed every line, then asked.
class TRecordingTimeFinder {
public:
  void Line(std::string_view line);
  TRecordingTime Time() const;

private:
  bool tagBlocks_ = false;
  bool gpsTimes_ = false;
};

// Each line's time since the recording's first time, never going back:
// lines before the first time, and all lines when there is none, are at 0.
// GPS times that go back by more than half a day have passed midnight.
class TRecordingClock {
public:
  explicit TRecordingClock(TRecordingTime time) : time_(time) {}
  std::int64_t At(std::string_view line);

private:
  TRecordingTime time_;
  std::optional<std::int64_t> first_;
  std::int64_t lastRaw_ = 0;
  std::int64_t days_ = 0;  // midnights passed, GPS times
  std::int64_t nowMs_ = 0;
};

}  // namespace health
