#pragma once
// The traffic as bars: AIS messages a minute over the time listened, the
// bad checksums of each minute in front of them and marked under the axis,
// so that a minute with one shows however few; axes with round ticks.
#include <cstdint>
#include <deque>

#include "app/health/MinuteFigures.h"
#include "app/pictures/DisplayList.h"

namespace pictures {

inline constexpr TColour kMessagesColour = colours::kSkyBlue;
inline constexpr TColour kBadChecksumColour = colours::kVermillion;
// A minute under way, or cut short by the end: paler, as its count is not
// a whole minute's.
inline constexpr TColour kPartMinuteColour{0xBBE1F6};

// Drawn into `frame` of `list`. firstMinute: the index of minutes.front()
// from the start of listening; lastInPart: the last minute not whole.
void DrawTraffic(TDisplayList& list, const TFrame& frame, const std::deque<health::TMinute>& minutes,
                 std::int64_t firstMinute, bool lastInPart);

}  // namespace pictures
