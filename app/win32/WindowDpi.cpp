#include "app/win32/WindowDpi.h"

#include <string>

namespace win32 {

namespace {

constexpr UINT kDefaultDpi = 96;

// The newer calls are looked up at run time: an import of one would keep
// the program from starting where the system lacks it.
using TGetDpiForWindow = UINT(WINAPI*)(HWND);                              // Windows 10 1607
using TGetDpiForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);  // Windows 8.1, shcore.dll
constexpr int kEffectiveDpi = 0;                                            // MDT_EFFECTIVE_DPI

template <typename TFunction>
TFunction Lookup(HMODULE module, const char* name) {
  if (module == nullptr) return nullptr;
  // Through the generic function type, which converts to any other.
  return reinterpret_cast<TFunction>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// From the system folder only, never from where a planted copy could be.
HMODULE LoadSystemLibrary(const char* name) {
  char folder[MAX_PATH];
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  return LoadLibraryA((std::string(folder, length) + "\\" + name).c_str());
}

UINT SystemDpi() {
  const HDC screen = GetDC(nullptr);
  if (screen == nullptr) return kDefaultDpi;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

}  // namespace

UINT WindowDpi(HWND window) {
  static const auto getDpiForWindow = Lookup<TGetDpiForWindow>(GetModuleHandleA("user32.dll"), "GetDpiForWindow");
  if (getDpiForWindow != nullptr) {
    if (const UINT dpi = getDpiForWindow(window); dpi != 0) return dpi;
  }
  // Loaded once and kept: the program asks again whenever it lays out.
  static const auto getDpiForMonitor =
      Lookup<TGetDpiForMonitor>(LoadSystemLibrary("shcore.dll"), "GetDpiForMonitor");
  if (getDpiForMonitor != nullptr) {
    const HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    UINT x = 0;
    UINT y = 0;
    if (SUCCEEDED(getDpiForMonitor(monitor, kEffectiveDpi, &x, &y)) && x != 0) return x;
  }
  return SystemDpi();
}

}  // namespace win32
