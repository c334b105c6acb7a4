#include <algorithm>
#include <atomic>
#include <cctype>
#include <iostream>
#include <string>

#include "port/win32/Win32.h"

namespace port {

namespace {

constexpr const char* kPresentPortsKey = "HARDWARE\\DEVICEMAP\\SERIALCOMM";

bool SameName(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
  });
}

// The listing goes on without the ports it cannot read; told once.
void ReportUnreadable(LSTATUS status) {
  static std::atomic<bool> told{false};
  if (!told.exchange(true))
    std::cerr << "cannot read the list of serial ports (HKEY_LOCAL_MACHINE\\" << kPresentPortsKey
              << "): " << SystemReason(static_cast<DWORD>(status)) << std::endl;
}

}  // namespace

// Windows' serial drivers list the ports that are there, each value's data a
// port name such as "COM7". Looked up, never opened: opening a port raises
// DTR and RTS, which resets some boards wired to it, and an outgoing
// Bluetooth port blocks for seconds.
bool ProbeDevice(const std::string& path) {
  const std::string prefix = "\\\\.\\";
  const std::string name = path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : path;
  HKEY key;
  LSTATUS status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPresentPortsKey, 0, KEY_QUERY_VALUE, &key);
  if (status == ERROR_FILE_NOT_FOUND) return false;  // no serial port at all
  if (status != ERROR_SUCCESS) {
    ReportUnreadable(status);
    return false;
  }
  bool found = false;
  for (DWORD index = 0; !found; ++index) {
    char valueName[1024];
    DWORD nameSize = sizeof valueName;
    char data[256];
    DWORD dataSize = sizeof data - 1;
    DWORD type = 0;
    status = RegEnumValueA(key, index, valueName, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataSize);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status == ERROR_MORE_DATA) continue;  // longer than any port name
    if (status != ERROR_SUCCESS) {
      ReportUnreadable(status);
      break;
    }
    if (type != REG_SZ) continue;
    data[dataSize] = '\0';
    found = SameName(data, name);
  }
  RegCloseKey(key);
  return found;
}

}  // namespace port
