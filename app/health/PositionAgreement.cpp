/*
 * Tests whether a ship could have made the move between two timed reports, taken in either order.
 */
#include "app/health/PositionAgreement.h"

#include <cstdlib>

namespace health {

bool PositionsAgree(const TTimedPoint& before, const TTimedPoint& now) {
  const double hours = static_cast<double>(std::llabs(now.atMs - before.atMs)) / 3'600'000.0;
  // Ten seconds apart allows 60 * 10 / 3600 + 0.108, about 0.275 nm.
  return DistanceNm(before.point, now.point) <= kFastestShipKnots * hours + kAtRestMoveNm;
}

}  // namespace health
