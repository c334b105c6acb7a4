#include <cstdio>
#include <string>

#include "port/win32/Win32.h"

namespace port {

std::string DeviceNameFor(std::uint16_t number) {
  // The device namespace prefix is what reaches COM10 and above; it serves
  // the lower numbers as well.
  char name[16];
  std::snprintf(name, sizeof name, "\\\\.\\COM%u", static_cast<unsigned>(number));
  return name;
}

// Read and write, shared with nobody, an existing device, overlapped.
HANDLE OpenDeviceHandle(const std::string& path) {
  const HANDLE device = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  if (device == INVALID_HANDLE_VALUE) RaiseOpenError(path, GetLastError());
  return device;
}

}  // namespace port
