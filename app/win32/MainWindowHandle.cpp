/*
 * Keeps one process-wide window handle, null until set, without owning it.
 */
#include "app/win32/MainWindowHandle.h"

namespace win32 {

namespace {
HWND mainWindow = nullptr;
}

HWND MainWindowHandle() { return mainWindow; }
void SetMainWindowHandle(HWND window) { mainWindow = window; }

}  // namespace win32
