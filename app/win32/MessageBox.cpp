#include "app/platform/MessageBox.h"

#include "app/platform/ApplicationTitle.h"
#include "app/platform/ScreenCursor.h"
#include "app/win32/MainWindowHandle.h"

namespace platform {

void ShowMessageBox(TMessageKind kind, const std::string& text) {
  std::string caption;
  UINT icon = 0;
  switch (kind) {
    case mkInformation:
      caption = "Informationen";
      icon = MB_ICONINFORMATION;
      break;
    case mkWarning:
      caption = "Warnung";
      icon = MB_ICONEXCLAMATION;
      break;
    case mkError:
      caption = ApplicationTitle();
      icon = MB_ICONERROR;
      break;
  }
  TModalCursorScope cursor;
  // Owned by the main window, which it disables while it is open; its own
  // loop goes on delivering timers and hand-overs.
  MessageBoxA(win32::MainWindowHandle(), text.c_str(), caption.c_str(), MB_OK | icon);
}

}  // namespace platform
