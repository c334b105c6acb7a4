// The "Select Port" dialog the port shows when it is opened with no port
// number: the ports COM1 to COM50 that exist, the first one selected.
#include "app/win32/ComSelectForm.h"

#include <windows.h>

#include <string>

#include "app/win32/MainWindowHandle.h"
#include "app/win32/resource.h"
#include "port/ComPort.h"

namespace win32 {

namespace {

INT_PTR CALLBACK ComSelectFormProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  const HWND ports = GetDlgItem(dialog, IDC_PORTS_COMBO);
  switch (message) {
    case WM_INITDIALOG:
      for (std::uint16_t n = 1; n <= 50; ++n)
        if (port::PortExists(n)) SendMessageA(ports, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(port::PortDisplayName(n).c_str()));
      SendMessageA(ports, CB_SETCURSEL, 0, 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // The number is read from the entry's text from its fourth character.
        char text[16] = "";
        GetWindowTextA(ports, text, sizeof text);
        const std::string name = text;
        EndDialog(dialog, name.size() > 3 ? std::stoi(name.substr(3)) : 0);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, -1);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

int PromptForPort() {
  return static_cast<int>(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SELECT_PORT),
                                          MainWindowHandle(), ComSelectFormProc, 0));
}

}  // namespace win32
