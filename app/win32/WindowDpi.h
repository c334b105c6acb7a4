#pragma once
// The pixels per inch a window is drawn at.
#include <windows.h>

namespace win32 {

// The window's monitor's, where Windows scales per monitor (8.1 and later);
// else the system's, as Windows 7 scales.
UINT WindowDpi(HWND window);

}  // namespace win32
