#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>

#include "port/Backend.h"
#include "port/posix/Sysfs.h"

namespace port {

namespace {

// The kernel registers /dev/ttyS nodes for UARTs that are not there; their
// type in sysfs reads 0.
bool UartAbsent(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return false;
  const std::string device = resolved;
  const std::string name = device.substr(device.rfind('/') + 1);
  if (name.rfind("ttyS", 0) != 0) return false;
  std::ifstream type(std::string(kSysfsRoot) + "/class/tty/" + name + "/type");
  int value = -1;
  return type >> value && value == 0;
}

}  // namespace

// Looked up, never opened: opening a device raises its DTR, which resets
// some of what may be wired to it.
bool ProbeDevice(const std::string& path) {
  struct stat node {};
  if (stat(path.c_str(), &node) != 0) {
    // Behind a folder this user may not enter: there as far as we can tell,
    // as for a device the user may not open.
    return errno == EACCES;
  }
  return S_ISCHR(node.st_mode) && !UartAbsent(path);
}

}  // namespace port
