// Loaded into Wine's processes (LD_PRELOAD) so that a serial wait on a
// pseudo-terminal blocks as a Windows driver's does. Wine watches the modem
// lines to wait for events; a pseudo-terminal refuses those requests, and
// Wine then ends every wait at once. Here they are answered for
// pseudo-terminal slaves only, as for an idle line with every modem line up;
// every other request goes to the system. Once the terminal's other end has
// gone they fail, as a driver fails its requests once its adapter is
// unplugged, and the pending wait ends.
#include <dlfcn.h>
#include <errno.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>

#include <cstdarg>
#include <cstring>

namespace {

// Unix98 pseudo-terminal slaves.
bool PseudoTerminalSlave(int fd) {
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) return false;
  const unsigned int number = major(status.st_rdev);
  return number >= 136 && number <= 143;
}

bool HungUp(int fd) {
  pollfd watched{fd, POLLIN, 0};
  return poll(&watched, 1, 0) == 1 && (watched.revents & POLLHUP) != 0;
}

using TIoctl = int (*)(int, unsigned long, void*);

TIoctl SystemIoctl() {
  static const auto system = reinterpret_cast<TIoctl>(dlsym(RTLD_NEXT, "ioctl"));
  return system;
}

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) {
  va_list arguments;
  va_start(arguments, request);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);

  if (PseudoTerminalSlave(fd) && HungUp(fd) && (request == TIOCMGET || request == TIOCGICOUNT)) {
    errno = EIO;
    return -1;
  }
  switch (request) {
    case TIOCMGET:
      if (!PseudoTerminalSlave(fd)) break;
      *static_cast<int*>(argument) = TIOCM_CTS | TIOCM_DSR | TIOCM_CD | TIOCM_DTR | TIOCM_RTS;
      return 0;
    case TIOCMSET:
    case TIOCMBIS:
    case TIOCMBIC:
      if (!PseudoTerminalSlave(fd)) break;
      return 0;
    case TIOCGICOUNT:
      if (!PseudoTerminalSlave(fd)) break;
      std::memset(argument, 0, sizeof(serial_icounter_struct));
      return 0;
    case TIOCSERGETLSR:
      if (!PseudoTerminalSlave(fd)) break;
      *static_cast<unsigned int*>(argument) = TIOCSER_TEMT;
      return 0;
    default:
      break;
  }
  return SystemIoctl()(fd, request, argument);
}
