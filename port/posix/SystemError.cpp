/*
 * Turns errno values into text, and a failed open into the exception class that tells a device
 * that is not there from one that is forbidden, taken or failing otherwise.
 */
#include <cerrno>
#include <cstring>

#include "port/SerialException.h"
#include "port/posix/Posix.h"

namespace port {

std::string SystemReason(int error) { return std::strerror(error); }

void RaiseOpenError(const std::string& path, int error) {
  const std::string message = path + ": " + SystemReason(error);
  switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
      throw EBadId(message);
    case EACCES:
    case EPERM:
      throw EPermissionDenied(message);
    case EBUSY:
      throw EAlreadyOpen(message + " (another program holds the device)");
    default:
      throw EOpenFailed(message);
  }
}

}  // namespace port
