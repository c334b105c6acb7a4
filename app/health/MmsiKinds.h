#pragma once
// Distinct MMSIs heard, by kind of station, each counted once, each kind
// bounded.
#include <array>
#include <cstdint>
#include <optional>
#include <unordered_set>

#include "app/health/HealthFigures.h"

namespace health {

enum class TStationKind {
  kClassA, kClassB, kBaseStation, kAid, kSearchAndRescue, kSart, kMob, kEpirb, kCraft, kNone
};

// The kind by the MMSI's form first (00, 99, 111, 98 + MID; 970, 972,
// 974), else by message type.
TStationKind KindOf(int type, std::uint32_t mmsi);

class TMmsiKinds {
public:
  // An MMSI already counted keeps the kind it was first counted as.
  void Add(TStationKind kind, std::uint32_t mmsi);
  TDistinctCount Count(TStationKind kind) const;

private:
  static constexpr std::size_t kKinds = static_cast<std::size_t>(TStationKind::kNone);
  std::unordered_set<std::uint32_t> seen_;  // every kind's, bounded by the counts
  std::array<TDistinctCount, kKinds> counts_{};
};

}  // namespace health
