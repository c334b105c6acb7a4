// Program start: our Win32 layer wired into the port and packet layers, the
// main window, the message loop, and an orderly end.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "app/Unit1.h"
#include "app/platform/ExceptionBox.h"
#include "app/win32/ComSelectForm.h"
#include "app/win32/HandOver.h"
#include "app/win32/MainWindowHandle.h"
#include "packet/HandOver.h"
#include "port/ComDispatcher.h"
#include "port/ComPort.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // The imaging component that decodes the logo.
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
    new TForm1;  // sets Form1
  } catch (...) {
    // Without its window the program has nothing to run.
    platform::ShowException(nullptr, std::current_exception());
    return 1;
  }
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    // Tab and Shift+Tab move between the selector and Exit.
    const HWND main = win32::MainWindowHandle();
    if (main != nullptr && IsDialogMessageA(main, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // The port is released with the window's components.
  delete Form1;

  port::SetPortPrompt(nullptr);
  port::SetUiPoster(nullptr);
  port::SetWaitHook(nullptr);
  packet::SetApplicationExceptionHandler(nullptr);
  packet::SetHandOver(nullptr);
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}
