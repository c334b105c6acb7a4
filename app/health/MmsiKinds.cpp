#include "app/health/MmsiKinds.h"

namespace health {

TStationKind KindOf(int type, std::uint32_t mmsi) {
  // Beacons' MMSIs: 970xxxxxx search and rescue transmitters, 972xxxxxx
  // man overboard, 974xxxxxx EPIRBs; they send position reports as ships do.
  switch (mmsi / 1000000) {
    case 970: return TStationKind::kSart;
    case 972: return TStationKind::kMob;
    case 974: return TStationKind::kEpirb;
    default: break;
  }
  switch (type) {
    case 1: case 2: case 3: case 5: return TStationKind::kClassA;
    case 18: case 19: case 24: return TStationKind::kClassB;
    case 4: return TStationKind::kBaseStation;
    case 21: return TStationKind::kAid;
    case 9: return TStationKind::kSearchAndRescue;
    default: return TStationKind::kNone;
  }
}

void TMmsiKinds::Add(TStationKind kind, std::uint32_t mmsi) {
  if (kind == TStationKind::kNone) return;
  TKind& counted = kinds_[static_cast<std::size_t>(kind)];
  if (counted.seen.size() < kMostDistinct)
    counted.seen.insert(mmsi);
  else if (!counted.seen.contains(mmsi))
    counted.more = true;
}

TDistinctCount TMmsiKinds::Count(TStationKind kind) const {
  const TKind& counted = kinds_[static_cast<std::size_t>(kind)];
  return {counted.seen.size(), counted.more};
}

}  // namespace health
