#pragma once
// Distance and bearing between two points on the earth, taken as a sphere:
// at the ranges a receiver hears, the sphere's error is well under 1 %.
namespace health {

struct TPoint {
  double latitude = 0.0;   // degrees, -90..90
  double longitude = 0.0;  // degrees, -180..180
};

// The earth's mean radius in nautical miles (6371 km / 1852 m).
inline constexpr double kEarthRadiusNm = 6371000.0 / 1852.0;

// Great-circle distance in nautical miles.
double DistanceNm(TPoint from, TPoint to);
// Initial bearing from `from` to `to`, true, 0 up to (not including) 360
// degrees; 0 when the points are the same.
double BearingDegrees(TPoint from, TPoint to);

}  // namespace health
