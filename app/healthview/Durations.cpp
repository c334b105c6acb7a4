/*
 * Writes a duration in its two largest useful units, leaving out a smaller part that is zero.
 */
#include "app/healthview/Durations.h"

namespace healthview {

std::string DurationText(std::chrono::seconds duration) {
  // A negative duration shows as "0 s".
  const long long total = std::max<long long>(0, duration.count());
  const long long hours = total / 3600;
  const long long minutes = total % 3600 / 60;
  const long long seconds = total % 60;
  auto part = [](long long value, const char* unit) { return std::to_string(value) + " " + unit; };
  // Seconds are dropped once there are hours: 3725 s is "1 h 2 min".
  if (hours > 0) return part(hours, "h") + (minutes > 0 ? " " + part(minutes, "min") : "");
  if (minutes > 0) return part(minutes, "min") + (seconds > 0 ? " " + part(seconds, "s") : "");
  return part(seconds, "s");
}

}  // namespace healthview
