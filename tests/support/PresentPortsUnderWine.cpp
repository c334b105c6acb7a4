/*
 * Edits the registry key in which Windows lists its serial ports, one value for each port. Each
 * operation opens the key anew, creating it if need be, and closes it before reporting a failure,
 * since reporting throws. Clearing collects the names first and then removes them one by one.
 */
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/PresentPorts.h"

namespace testsupport {

namespace {

[[noreturn]] void Fail(const std::string& what, LSTATUS status) {
  throw std::runtime_error(what + ": error " + std::to_string(status));
}

// Opened, or made volatile as Windows keeps it.
HKEY PresentPortsKey() {
  HKEY key;
  const LSTATUS status = RegCreateKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr,
                                         REG_OPTION_VOLATILE, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) Fail("opening HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM", status);
  return key;
}

}  // namespace

void ListPresentPort(const std::string& valueName, const std::string& portName) {
  const HKEY key = PresentPortsKey();
  // The size of a REG_SZ value counts the terminating null: "COM3" is stored as 5 bytes.
  const LSTATUS status = RegSetValueExA(key, valueName.c_str(), 0, REG_SZ,
                                        reinterpret_cast<const BYTE*>(portName.c_str()),
                                        static_cast<DWORD>(portName.size() + 1));
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) Fail("listing " + portName + " as " + valueName, status);
}

void UnlistPresentPort(const std::string& valueName) {
  const HKEY key = PresentPortsKey();
  const LSTATUS status = RegDeleteValueA(key, valueName.c_str());
  RegCloseKey(key);
  // A value that is already absent counts as removed.
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) Fail("removing " + valueName, status);
}

void ClearPresentPorts() {
  const HKEY key = PresentPortsKey();
  std::vector<std::string> names;
  for (DWORD index = 0;; ++index) {
    char name[1024];
    // Holds the buffer's capacity going in and the name's length coming out, so it is set again
    // for every value.
    DWORD size = sizeof name;
    const LSTATUS status = RegEnumValueA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) {
      RegCloseKey(key);
      Fail("reading HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM", status);
    }
    names.emplace_back(name, size);
  }
  RegCloseKey(key);
  // Deleting during the enumeration would shift the indexes and skip values.
  for (const std::string& name : names) UnlistPresentPort(name);
}

}  // namespace testsupport
