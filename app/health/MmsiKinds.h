#pragma once
// Distinct MMSIs heard, by kind of station, each kind bounded.
#include <array>
#include <cstdint>
#include <unordered_set>

#include "app/health/HealthFigures.h"

namespace health {

enum class TStationKind { kClassA, kClassB, kBaseStation, kAid, kSearchAndRescue, kSart, kMob, kEpirb, kNone };

// The kind by MMSI for the distress beacons (970, 972, 974...), else by
// message type.
TStationKind KindOf(int type, std::uint32_t mmsi);

class TMmsiKinds {
public:
  void Add(TStationKind kind, std::uint32_t mmsi);
  TDistinctCount Count(TStationKind kind) const;

private:
  struct TKind {
    std::unordered_set<std::uint32_t> seen;
    bool more = false;
  };
  std::array<TKind, 8> kinds_;
};

}  // namespace health
