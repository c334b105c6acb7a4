#pragma once
// The health report's two pictures side by side, the reach on the left
// and the traffic on the right, in a picture of the given size.
#include <optional>

#include "app/health/HealthFigures.h"
#include "app/pictures/DisplayList.h"

namespace pictures {

inline constexpr double kHealthPicturesWidth = 1000.0;
inline constexpr double kHealthPicturesHeight = 520.0;

// horizonNm: the radio horizon, when the antenna's height is given.
TDisplayList HealthPictures(const health::THealthFigures& figures, std::optional<double> horizonNm,
                            double width = kHealthPicturesWidth, double height = kHealthPicturesHeight);

}  // namespace pictures
