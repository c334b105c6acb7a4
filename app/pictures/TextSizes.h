#pragma once
// The type sizes of every picture, so that pictures side by side read alike.

namespace pictures {

inline constexpr double kTitleSize = 16.0;
inline constexpr double kLabelSize = 11.0;

}  // namespace pictures
