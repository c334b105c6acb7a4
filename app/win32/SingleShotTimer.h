#pragma once
// The one-shot timers' side of the message window.
#include <windows.h>

namespace win32 {

// A WM_TIMER of the message window: the timer with this id has expired.
void SingleShotExpired(UINT_PTR id);

}  // namespace win32
