#include "app/platform/ScreenCursor.h"

#include <windows.h>

namespace platform {

// The main window keeps showing it: see its WM_SETCURSOR.
void ApplyScreenCursor(TCursor, TCursor cursor) {
  SetCursor(LoadCursorA(nullptr, cursor == crHourGlass ? IDC_WAIT : IDC_ARROW));
}

}  // namespace platform
