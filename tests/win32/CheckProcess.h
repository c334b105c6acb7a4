#pragma once
// The console check as the Win32 tests start and stop it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// The program's path as Windows names it: the build tree is on drive Z:.
inline std::string CheckProgram() {
  std::string path = "Z:" DD_CHECK_EXE;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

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
