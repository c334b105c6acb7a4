#include "app/console/KeepReportOnScreen.h"

#include <windows.h>

#include <atomic>
#include <iostream>

#include "app/console/win32/ConsoleGoing.h"

namespace console {

namespace {

std::atomic<bool> consoleGoing{false};

// The system made the console for this program alone (a shortcut, Explorer,
// a program without a console) and closes it when the program ends. A
// Command Prompt or PowerShell shares its console with what it starts.
bool AloneInConsole() {
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

void WaitForEnter(HANDLE input) {
  // Keys pressed while the check ran would close the window unread.
  FlushConsoleInputBuffer(input);
  std::cout << std::flush;
  std::cerr << "\nPress Enter to close this window." << std::endl;
  INPUT_RECORD record;
  DWORD count = 0;
  // A read fails once the console has gone.
  while (ReadConsoleInputW(input, &record, 1, &count)) {
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    if (count == 1 && record.EventType == KEY_EVENT && key.bKeyDown && key.wVirtualKeyCode == VK_RETURN) return;
  }
}

}  // namespace

void NoteConsoleGoing() { consoleGoing = true; }

int KeepReportOnScreen(const std::function<int()>& check) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const bool wait = AloneInConsole() && IsConsole(input) && IsConsole(GetStdHandle(STD_ERROR_HANDLE));
  const int exitCode = check();
  if (wait && !consoleGoing) WaitForEnter(input);
  return exitCode;
}

}  // namespace console
