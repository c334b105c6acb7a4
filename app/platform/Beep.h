#pragma once
// The system's simple beep. Whether it sounds is not our concern: without a
// sound device the program goes on silently.

namespace platform {

inline constexpr unsigned kSimpleBeep = 0xFFFFFFFF;

void MessageBeep(unsigned type);

}  // namespace platform
