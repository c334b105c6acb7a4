#pragma once
// A hidden window of the user-interface thread for our own messages: the
// hand-over's wake-ups and the one-shot timers. Every message loop of the
// thread delivers them, the modal loops of message boxes and dialogs
// included.
#include <windows.h>

namespace win32 {

inline constexpr UINT kHandOverMessage = WM_APP + 1;

// Created on first use, on the user-interface thread.
HWND MessageWindow();

}  // namespace win32
