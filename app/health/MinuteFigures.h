#pragma once
// The traffic minute by minute: faults that come and go (reception that
// drops at night when lights come on, a splitter failing while the VHF
// radio sends) show only over hours. Memory is bounded: a day of minutes.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_set>

namespace health {

// A day of minutes, the longest listening; a longer recording keeps its
// last day.
inline constexpr std::size_t kMostMinutes = 24 * 60;
inline constexpr std::int64_t kMinuteMs = 60 * 1000;

struct TMinute {
  std::uint64_t messages = 0;      // whole AIS messages heard
  std::uint64_t ships = 0;         // distinct class A and B ships
  std::uint64_t badChecksums = 0;
  std::optional<double> farthestClassANm;  // confirmed position
};

class TMinuteCounter {
public:
  // atMs never less than the last call's, across all four.
  void Message(std::int64_t atMs);
  void Ship(std::uint32_t mmsi, std::int64_t atMs);
  void BadChecksum(std::int64_t atMs);
  void ClassAReach(double distanceNm, std::int64_t atMs);

  // The minutes begun by nowMs, oldest first; the last one may be partial.
  std::deque<TMinute> Minutes(std::int64_t nowMs) const;
  // Index of the first minute Minutes() gives (above 0 past a day).
  std::int64_t FirstMinute(std::int64_t nowMs) const;

private:
  TMinute& At(std::int64_t atMs);

  std::deque<TMinute> minutes_;
  std::int64_t first_ = 0;  // index of minutes_.front()
  std::unordered_set<std::uint32_t> shipsThisMinute_;
};

}  // namespace health
