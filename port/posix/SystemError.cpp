#include <grp.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "port/SerialException.h"
#include "port/posix/Posix.h"

namespace port {

namespace {

// Who may open the device, so that the user knows what to ask for.
std::string PermissionHint(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return "";
  const group* owner = getgrgid(st.st_gid);
  if (owner == nullptr) return "";
  const std::string name = owner->gr_name;
  return " (the device belongs to group \"" + name + "\": add the user to it with \"usermod -aG " + name +
         " <user>\" and log in again)";
}

}  // namespace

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
      throw EPermissionDenied(message + PermissionHint(path));
    case EBUSY:
      throw EAlreadyOpen(message + " (another program holds the device)");
    default:
      throw EOpenFailed(message);
  }
}

}  // namespace port
