#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "port/SerialException.h"
#include "port/posix/Posix.h"

namespace port {

int OpenExclusive(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) RaiseOpenError(path, errno);

  // Both locks are needed: flock keeps out every program that locks too, root
  // included, but binds nobody else; TIOCEXCL keeps out every other opener
  // except root. A device that is already exclusive belongs to someone else,
  // even when root could open it.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) throw EAlreadyOpen(path + ": another program holds the device (it is locked)");
    RaiseOpenError(path, error);
  }
  int exclusive = 0;
  if (ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) {
    close(fd);
    throw EAlreadyOpen(path + ": another program holds the device (it is marked exclusive)");
  }
  if (ioctl(fd, TIOCEXCL) != 0) {
    const int error = errno;
    close(fd);
    if (error == ENOTTY) throw EOpenFailed(path + ": not a serial device (" + SystemReason(error) + ")");
    RaiseOpenError(path, error);
  }
  return fd;
}

void CloseExclusive(int fd, const std::string& path, bool deviceGone) noexcept {
  // On a pseudo-terminal the exclusive flag outlives the descriptor; left set,
  // it would keep a user who is not root from opening the device again. On a
  // device that has gone, already told, these steps fail as a matter of
  // course: nothing more is said about it.
  if (ioctl(fd, TIOCNXCL) != 0 && !deviceGone)
    std::cerr << "port: " << path << ": clearing the exclusive flag failed: " << SystemReason(errno) << '\n';
  if (close(fd) != 0 && !deviceGone)
    std::cerr << "port: " << path << ": close failed: " << SystemReason(errno) << '\n';
}

}  // namespace port
