#include <string>

#include "port/SerialException.h"
#include "port/win32/Win32.h"

namespace port {

std::string SystemReason(DWORD error) {
  char* text = nullptr;
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = length > 0 && text != nullptr ? std::string(text, length) : std::string("unknown error");
  LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' ||
                             reason.back() == '.'))
    reason.pop_back();
  return reason + " (error " + std::to_string(error) + ")";
}

void RaiseOpenError(const std::string& path, DWORD error) {
  const std::string message = path + ": " + SystemReason(error);
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      throw EBadId(message);
    // Serial drivers answer a second opener with ACCESS_DENIED; a sharing
    // violation says the same of other devices.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      throw EAlreadyOpen(message + " (another program holds the device)");
    default:
      throw EOpenFailed(message);
  }
}

bool DeviceGoneError(DWORD error) {
  // Not in every SDK's headers.
  constexpr DWORD kNoSuchDevice = 433;
  switch (error) {
    // What drivers answer once their adapter is unplugged or stopped.
    case ERROR_ACCESS_DENIED:
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ERROR_DEVICE_REMOVED:
    case kNoSuchDevice:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_INVALID_HANDLE:
    // Wine's, once the terminal's other end has gone.
    case ERROR_NOT_READY:
    case ERROR_BROKEN_PIPE:
      return true;
    default:
      return false;
  }
}

}  // namespace port
