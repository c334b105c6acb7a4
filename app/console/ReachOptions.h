#pragma once
// The reach's options: --position LAT,LON and --antenna-height METRES.
// Each throws std::invalid_argument with a message for the user.
#include <string>

#include "app/health/GreatCircle.h"

namespace console {

// The tallest antenna mast believable above the water; a cliff-top
// station is no taller.
inline constexpr double kHighestAntennaMetres = 1000.0;

// "51.4775,-0.4614": decimal degrees, latitude first.
health::TPoint ParsePosition(const std::string& text);
// Metres above the water, above 0 up to kHighestAntennaMetres.
double ParseAntennaHeight(const std::string& text);

}  // namespace console
