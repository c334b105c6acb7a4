#pragma once
// The receiver's own position from its GPS sentences: RMC, GGA, GNS, GLL,
// each only when it says the fix is valid.
#include <optional>
#include <string_view>

#include "app/health/GreatCircle.h"

namespace health {

// sentence: from '$' up to, not including, '*'. Nothing when it is none of
// these types, its fix is not valid, or its position is out of range.
std::optional<TPoint> ReadOwnFix(std::string_view sentence);

}  // namespace health
