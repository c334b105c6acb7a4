/*
 * Decides what kind of station a message comes from and counts the distinct MMSIs of each kind.
 * KindOf looks at the number's own form before the message type, so a beacon sending a ship's
 * position report is still a beacon. Add puts a number under the first kind it is given with, and
 * Count reads that kind's total back.
 */
#include "app/health/MmsiKinds.h"

namespace health {

namespace {

// A maritime identification digit (the country) is 201 to 775.
bool Mid(std::uint32_t digits) { return digits >= 201 && digits <= 775; }

std::optional<TStationKind> KindByForm(std::uint32_t mmsi) {
  // Beacons: 970xxxxxx search and rescue transmitters, 972xxxxxx man
  // overboard, 974xxxxxx EPIRBs; they send position reports as ships do.
  switch (mmsi / 1000000) {
    case 970: return TStationKind::kSart;
    case 972: return TStationKind::kMob;
    case 974: return TStationKind::kEpirb;
    default: break;
  }
  // For example 2241234 (002241234) gives 0 and then 224, a valid country.
  if (mmsi / 10000000 == 0 && Mid(mmsi / 10000)) return TStationKind::kBaseStation;  // 00 + MID
  if (mmsi / 10000000 == 99 && Mid(mmsi / 10000 % 1000)) return TStationKind::kAid;  // 99 + MID
  if (mmsi / 10000000 == 98 && Mid(mmsi / 10000 % 1000)) return TStationKind::kCraft;  // 98 + MID
  // The country sits after three digits here: 111224567 / 1000 % 1000 is 224.
  if (mmsi / 1000000 == 111 && Mid(mmsi / 1000 % 1000)) return TStationKind::kSearchAndRescue;  // 111 + MID
  return std::nullopt;
}

}  // namespace

TStationKind KindOf(int type, std::uint32_t mmsi) {
  if (const auto kind = KindByForm(mmsi)) return *kind;
  switch (type) {
    case 1: case 2: case 3: case 5: case 27: return TStationKind::kClassA;
    case 18: case 19: case 24: return TStationKind::kClassB;
    case 4: return TStationKind::kBaseStation;
    case 21: return TStationKind::kAid;
    case 9: return TStationKind::kSearchAndRescue;
    default: return TStationKind::kNone;
  }
}

void TMmsiKinds::Add(TStationKind kind, std::uint32_t mmsi) {
  // kNone must be turned away before the index below: counts_ has no slot for it.
  if (kind == TStationKind::kNone || seen_.contains(mmsi)) return;
  TDistinctCount& count = counts_[static_cast<std::size_t>(kind)];
  if (count.count < kMostDistinct) {
    seen_.insert(mmsi);
    ++count.count;
  } else {
    // A number past the limit is not remembered, so seen_ stays bounded and only the flag tells of
    // it.
    count.more = true;
  }
}

TDistinctCount TMmsiKinds::Count(TStationKind kind) const { return counts_[static_cast<std::size_t>(kind)]; }

}  // namespace health
