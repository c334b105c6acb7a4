#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <iostream>

#include "port/posix/Posix.h"

namespace port {

namespace {

enum class TReadResult { kDrained, kDeviceGone };

// Moves what the device holds into the ring, as far as the ring has room;
// the rest waits in the driver.
TReadResult ReadAvailable(int fd, const std::string& path, TComDispatcher& dispatcher) {
  std::array<std::uint8_t, kRingSize> buffer;
  for (;;) {
    const int room = dispatcher.RingFree();
    if (room == 0) return TReadResult::kDrained;
    const ssize_t n = read(fd, buffer.data(), static_cast<std::size_t>(room));
    if (n > 0) {
      dispatcher.Receive(buffer.data(), static_cast<int>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return TReadResult::kDrained;
    std::cerr << "port: " << path << ": the device went away ("
              << (n == 0 ? std::string("hang-up") : SystemReason(errno))
              << "); no more data until the port is closed and opened again\n";
    return TReadResult::kDeviceGone;
  }
}

}  // namespace

void RunDeviceReader(int fd, int wakeFd, const std::string& path, TComDispatcher& dispatcher) {
  // A device that is gone is no longer polled, so that a hang-up cannot make
  // the loop spin; the passes go on, and with them the timer triggers.
  bool deviceGone = false;
  for (;;) {
    // With the ring full the device is not polled either: the loop would
    // spin on data it has no room for.
    const bool wantData = !deviceGone && dispatcher.RingFree() > 0;
    pollfd fds[2] = {{wakeFd, POLLIN, 0}, {fd, POLLIN, 0}};
    const int ready = poll(fds, wantData ? 2 : 1, kPassIntervalMs);
    if (ready < 0 && errno != EINTR) {
      std::cerr << "port: " << path << ": waiting for the device failed: " << SystemReason(errno) << '\n';
      deviceGone = true;
    }
    if (ready > 0 && fds[0].revents != 0) return;
    if (wantData && ready > 0 && fds[1].revents != 0) {
      const bool hungUp = (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
      if (ReadAvailable(fd, path, dispatcher) == TReadResult::kDeviceGone) {
        deviceGone = true;
      } else if (hungUp) {
        std::cerr << "port: " << path << ": the device hung up; no more data until the port is closed and opened again\n";
        deviceGone = true;
      }
    }
    dispatcher.Pass();
  }
}

}  // namespace port
