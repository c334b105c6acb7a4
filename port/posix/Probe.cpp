#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>

#include "port/posix/DeviceClaim.h"
#include "port/posix/Posix.h"

namespace port {

namespace {

// The kernel registers /dev/ttyS nodes for UARTs that are not there; their
// type in sysfs reads 0. Such a node is never opened.
bool UartAbsent(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return false;
  const std::string device = resolved;
  const std::string name = device.substr(device.rfind('/') + 1);
  if (name.rfind("ttyS", 0) != 0) return false;
  std::ifstream type("/sys/class/tty/" + name + "/type");
  int value = -1;
  return type >> value && value == 0;
}

}  // namespace

bool ProbeDevice(const std::string& path) {
  if (UartAbsent(path)) return false;
  // Opening without blocking and closing again leaves the line settings as
  // they are.
  std::lock_guard notAHolder(DeviceOpeningMutex());
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return true;
  }
  // Held by another program, or not ours to open: it is there all the same.
  return errno == EACCES || errno == EPERM || errno == EBUSY;
}

}  // namespace port
