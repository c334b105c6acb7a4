/*
 * Creates one message-only window and routes what arrives there: a hand-over wake-up goes to the
 * object whose address lParam carries, a timer tick to the one-shot timers by its id.
 */
#include "app/win32/MessageWindow.h"

#include <stdexcept>

#include "app/win32/HandOver.h"
#include "app/win32/SingleShotTimer.h"

namespace win32 {

namespace {

LRESULT CALLBACK MessageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kHandOverMessage:
      reinterpret_cast<TWin32HandOver*>(lParam)->Woken();
      return 0;
    case WM_TIMER:
      // A system timer repeats until killed; killing it before the callback also lets that
      // callback start the same id again.
      KillTimer(window, wParam);
      SingleShotExpired(wParam);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

HWND MessageWindow() {
  // If creation throws, the static stays uninitialised and the next call tries again.
  static const HWND window = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = MessageWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "DozeDodurMessages";
    RegisterClassA(&windowClass);
    const HWND created = CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                         windowClass.hInstance, nullptr);
    if (created == nullptr) throw std::runtime_error("cannot create the program's message window");
    return created;
  }();
  return window;
}

}  // namespace win32
