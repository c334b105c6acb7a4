/*
 * Turns position reports into reach figures. Add sets aside long-range and relayed reports, then
 * compares each remaining one with the same station's last position; only a report that agrees,
 * with the own position known, goes on to Measure, which updates the farthest distances by kind
 * and by sector. A station's first report therefore never measures anything.
 */
#include "app/health/Reach.h"

#include <cmath>

namespace health {

namespace {

void KeepFarther(std::optional<TFarthest>& kept, const TFarthest& candidate) {
  if (!kept || candidate.distanceNm > kept->distanceNm) kept = candidate;
}

bool IsShip(TReachKind kind) { return kind == TReachKind::kClassA || kind == TReachKind::kClassB; }

}  // namespace

std::optional<TReachKind> ReachKindOf(int messageType) {
  switch (messageType) {
    case 1: case 2: case 3: return TReachKind::kClassA;
    case 18: case 19: return TReachKind::kClassB;
    case 4: return TReachKind::kBaseStation;
    case 21: return TReachKind::kAid;
    default: return std::nullopt;
  }
}

// Half a sector is added so that north lies mid-sector: 350 becomes 365, wraps to 5 and gives
// sector 0, while 344 becomes 359 and gives 11.
std::size_t SectorOf(double bearingDegrees) {
  const double shifted = std::fmod(bearingDegrees + kSectorDegrees / 2, 360.0);
  return static_cast<std::size_t>(shifted / kSectorDegrees) % kSectors;
}

std::optional<TPlacedReport> TReachCounter::Add(const TAisPosition& position, std::int64_t atMs) {
  if (position.longRange) {
    ++figures_.longRange;
    return std::nullopt;
  }
  if (position.repeat > 0) {
    ++figures_.relayed;
    return std::nullopt;
  }
  const auto kind = ReachKindOf(position.type);
  if (!kind) return std::nullopt;
  // Counted before the agreement check, so first reports and wild ones are included.
  ++figures_.positions;

  const TTimedPoint now{{position.latitude, position.longitude}, atMs};
  auto found = stations_.find(position.mmsi);
  if (found == stations_.end()) {
    // The kind is fixed here by the station's first report; later reports do not change it.
    if (stations_.size() < kMostPlacedStations) stations_.emplace(position.mmsi, TStation{now, *kind});
    return std::nullopt;
  }
  TStation& station = found->second;
  const bool agrees = PositionsAgree(station.last, now);
  // Replaced even when it disagrees, so a station that really jumped is believed again from its
  // second report at the new place. One wild position therefore counts twice: itself, and the good
  // one after it.
  station.last = now;
  if (!agrees) {
    ++figures_.wildPositions;
    return std::nullopt;
  }
  if (!station.confirmed) {
    station.confirmed = true;
    // Confirmed stations are counted even while the own position is unknown.
    ++figures_.kinds[static_cast<std::size_t>(station.kind)].stations;
  }
  if (!figures_.ownPosition) return std::nullopt;
  const TFarthest at{DistanceNm(*figures_.ownPosition, now.point), BearingDegrees(*figures_.ownPosition, now.point),
                     position.mmsi};
  Measure(station, at);
  return TPlacedReport{station.kind, at.distanceNm};
}

void TReachCounter::Measure(TStation& station, const TFarthest& at) {
  KeepFarther(figures_.kinds[static_cast<std::size_t>(station.kind)].farthest, at);
  if (!IsShip(station.kind)) return;
  const std::size_t sector = SectorOf(at.bearingDegrees);
  TSectorReach& reach = figures_.sectors[sector];
  KeepFarther(station.kind == TReachKind::kClassA ? reach.classA : reach.classB, at);
  const auto bit = static_cast<std::uint16_t>(1u << sector);
  // The bit makes a ship count once in a sector, though a moving ship may count in several.
  if ((station.sectors & bit) == 0) {
    station.sectors = static_cast<std::uint16_t>(station.sectors | bit);
    ++reach.ships;
  }
}

}  // namespace health
