#pragma once
// How far the antenna hears: the farthest station with a believable
// position, by kind and by direction from the own position. A serial
// receiver reports no signal level, so the positions ships send are the one
// physical measure of the antenna and its cable.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "app/health/AisPosition.h"
#include "app/health/GreatCircle.h"
#include "app/health/PositionAgreement.h"

namespace health {

// Kinds whose reach differs: class A and B transmitters differ by 8 dB;
// base stations and aids stand on tall masts (and an aid may be virtual).
// SAR aircraft are left out: their altitude makes their reach no measure.
enum class TReachKind : std::size_t { kClassA, kClassB, kBaseStation, kAid };
inline constexpr std::size_t kReachKinds = 4;
std::optional<TReachKind> ReachKindOf(int messageType);

// Twelve sectors of 30 degrees, the first centred on north.
inline constexpr std::size_t kSectors = 12;
inline constexpr double kSectorDegrees = 360.0 / kSectors;
std::size_t SectorOf(double bearingDegrees);

// Stations whose last position is held to check the next one against: a
// busy port holds a few hundred; past this, new stations are not placed.
inline constexpr std::size_t kMostPlacedStations = 8000;

struct TFarthest {
  double distanceNm = 0.0;
  double bearingDegrees = 0.0;  // true, from the own position
  std::uint32_t mmsi = 0;
};

struct TKindReach {
  std::optional<TFarthest> farthest;
  std::size_t stations = 0;  // with a confirmed position
};

struct TSectorReach {
  std::optional<TFarthest> classA;
  std::optional<TFarthest> classB;
  std::size_t ships = 0;  // class A and B ships confirmed in the sector
};

struct TReachFigures {
  std::optional<TPoint> ownPosition;
  std::array<TKindReach, kReachKinds> kinds{};
  std::array<TSectorReach, kSectors> sectors{};
  std::uint64_t positions = 0;    // reports with a valid position, heard directly
  std::uint64_t relayed = 0;      // with a position, relayed: left out
  std::uint64_t longRange = 0;    // type 27: counted, too coarse to measure by
  std::uint64_t wildPositions = 0;  // disagreeing with the same station's report before
};

// A confirmed position's distance, for the minute figures.
struct TPlacedReport {
  TReachKind kind;
  double distanceNm = 0.0;
};

class TReachCounter {
public:
  // The latest valid fix of the own position, or the one given.
  void SetOwnPosition(TPoint own) { figures_.ownPosition = own; }
  // A decoded position heard at atMs. The report's distance when it is
  // confirmed and the own position known.
  std::optional<TPlacedReport> Add(const TAisPosition& position, std::int64_t atMs);
  const TReachFigures& Figures() const { return figures_; }
  std::size_t PlacedStations() const { return stations_.size(); }

private:
  struct TStation {
    TTimedPoint last;
    TReachKind kind = TReachKind::kClassA;
    bool confirmed = false;
    std::uint16_t sectors = 0;  // bit per sector it was confirmed in
  };
  void Measure(TStation& station, const TFarthest& at);

  TReachFigures figures_;
  std::unordered_map<std::uint32_t, TStation> stations_;
};

}  // namespace health
