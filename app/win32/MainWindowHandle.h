#pragma once
// The main window, owner of the program's boxes and dialogs; null before it
// is created and after it is gone.
#include <windows.h>

namespace win32 {

HWND MainWindowHandle();
void SetMainWindowHandle(HWND window);

}  // namespace win32
