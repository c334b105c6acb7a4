// Program start: our Win32 layer wired into the port and packet layers, the
// main window (or, with --health, the health window alone), the message
// loop, and an orderly end.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>

#include "app/Unit1.h"
#include "app/platform/ExceptionBox.h"
#include "app/win32/ComSelectForm.h"
#include "app/win32/HandOver.h"
#include "app/win32/HealthWindow.h"
#include "app/win32/MainWindowHandle.h"
#include "packet/HandOver.h"
#include "port/ComDispatcher.h"
#include "port/ComPort.h"

namespace {

// "--health": what the Start menu's "Doze-Dodur receiver health" runs.
bool HealthAlone() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  const bool health = arguments != nullptr && count == 2 && std::wstring(arguments[1]) == L"--health";
  LocalFree(arguments);
  return health;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // The imaging component that decodes the logo and encodes the PNG.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  win32::TWin32HandOver handOver;
  packet::SetHandOver(&handOver);
  packet::SetApplicationExceptionHandler(platform::ShowException);
  port::SetWaitHook([&handOver] { handOver.ServePending(); });
  port::SetUiPoster([&handOver](std::function<void()> job) { handOver.Post(std::move(job)); });
  port::SetPortPrompt(win32::PromptForPort);

  try {
    if (HealthAlone())
      win32::OpenHealthWindow(std::nullopt, {}, [] { PostQuitMessage(0); });
    else
      new TForm1;  // sets Form1
  } catch (...) {
    // Without its window the program has nothing to run.
    platform::ShowException(nullptr, std::current_exception());
    return 1;
  }
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Tab and Shift+Tab move between the controls, Esc closes the health
    // window.
    const HWND main = win32::MainWindowHandle();
    if (main != nullptr && IsDialogMessageW(main, &message)) continue;
    const HWND health = win32::HealthWindowHandle();
    if (health != nullptr && IsDialogMessageW(health, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // Its session gives the main window's port back first; the port is
  // released with the main window's components.
  win32::CloseHealthWindow();
  delete Form1;

  port::SetPortPrompt(nullptr);
  port::SetUiPoster(nullptr);
  port::SetWaitHook(nullptr);
  packet::SetApplicationExceptionHandler(nullptr);
  packet::SetHandOver(nullptr);
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}
