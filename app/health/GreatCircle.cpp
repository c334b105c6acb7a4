#include "app/health/GreatCircle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace health {

namespace {

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

}  // namespace

double DistanceNm(TPoint from, TPoint to) {
  // Haversine: exact to the metre at short range, where the law of cosines
  // loses its digits.
  const double dLatitude = Radians(to.latitude - from.latitude);
  const double dLongitude = Radians(to.longitude - from.longitude);
  const double a = std::pow(std::sin(dLatitude / 2), 2) +
                   std::cos(Radians(from.latitude)) * std::cos(Radians(to.latitude)) * std::pow(std::sin(dLongitude / 2), 2);
  return 2 * kEarthRadiusNm * std::asin(std::sqrt(std::clamp(a, 0.0, 1.0)));
}

double BearingDegrees(TPoint from, TPoint to) {
  // A point has no bearing to itself: north, the same on every processor
  // (with fused multiply-add the rounding made it south on ARM).
  if (from.latitude == to.latitude && from.longitude == to.longitude) return 0.0;
  const double phi1 = Radians(from.latitude);
  const double phi2 = Radians(to.latitude);
  const double dLongitude = Radians(to.longitude - from.longitude);
  const double y = std::sin(dLongitude) * std::cos(phi2);
  const double x = std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLongitude);
  const double degrees = std::atan2(y, x) * 180.0 / std::numbers::pi;
  const double bearing = std::fmod(degrees + 360.0, 360.0);
  return bearing >= 360.0 ? 0.0 : bearing;
}

}  // namespace health
