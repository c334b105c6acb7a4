#pragma once
// The programs as the Win32 tests start and stop them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// A path of this machine as Windows names it: its root is drive Z:.
inline std::string WindowsPath(const std::string& path) {
  std::string windows = "Z:" + path;
  for (char& c : windows)
    if (c == '/') c = '\\';
  return windows;
}

// The console check's path as Windows names it.
inline std::string CheckProgram() { return WindowsPath(DD_CHECK_EXE); }

// A console control event, delivered as the system delivers it: on a thread
// that kernel32's CtrlRoutine starts in the process.
inline void DeliverControlEvent(HANDLE process, DWORD event) {
  auto* routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "CtrlRoutine")));
  ASSERT_NE(routine, nullptr);
  HANDLE thread = CreateRemoteThread(process, nullptr, 0, routine,
                                     reinterpret_cast<void*>(static_cast<ULONG_PTR>(event)), 0, nullptr);
  ASSERT_NE(thread, nullptr) << GetLastError();
  CloseHandle(thread);
}

}  // namespace testsupport
