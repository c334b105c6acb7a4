#pragma once
// Whether a station's position is believable: it counts for the reach only
// when the same station's report before it agrees, so that one wild
// position (a GPS jump, a bit error that slipped past the checksum) never
// makes the reach.
#include <cstdint>

#include "app/health/GreatCircle.h"

namespace health {

// Faster than any ship (the fastest ferries make about 40 knots): a move
// implying more is a wrong position, not a voyage.
inline constexpr double kFastestShipKnots = 60.0;
// A ship at rest moves within its GPS's error; 200 m allows for it, so two
// reports a second apart still agree.
inline constexpr double kAtRestMoveNm = 200.0 / 1852.0;

struct TTimedPoint {
  TPoint point;
  std::int64_t atMs = 0;
};

// The move from `before` to `now` possible at kFastestShipKnots, with the
// GPS's error at rest allowed.
bool PositionsAgree(const TTimedPoint& before, const TTimedPoint& now);

}  // namespace health
