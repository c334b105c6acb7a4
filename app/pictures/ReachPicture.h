#pragma once
// The reach as a polar plot: north up, the own position at the centre,
// range rings at round distances, each sector's farthest class A and class
// B ship, the farthest base station and aid, sectors without a ship shaded
// as no data, and the radio horizon when the antenna's height is given.
#include <optional>

#include "app/health/Reach.h"
#include "app/pictures/DisplayList.h"

namespace pictures {

// Class A and B apart for colour-blind eyes, and by shape.
inline constexpr TColour kClassAColour = colours::kBlue;
inline constexpr TColour kClassBColour = colours::kOrange;
inline constexpr TColour kBaseStationColour = colours::kBluishGreen;
inline constexpr TColour kAidColour = colours::kReddishPurple;
inline constexpr TColour kNoDataFill = colours::kLightGrey;
inline constexpr TColour kRingColour = colours::kGrey;

// The rings: every `step` nautical miles out to `outer`, which holds the
// farthest station and the horizon.
struct TRings {
  double step = 1.0;
  double outer = 1.0;
};
TRings RingsFor(const health::TReachFigures& reach, std::optional<double> horizonNm);

// Drawn into `frame` of `list`; without an own position, the picture says
// why the reach is not measured.
void DrawReach(TDisplayList& list, const TFrame& frame, const health::TReachFigures& reach,
               std::optional<double> horizonNm);

}  // namespace pictures
