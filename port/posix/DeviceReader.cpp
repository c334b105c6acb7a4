#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <iostream>
#include <thread>

#include "port/posix/Posix.h"

namespace port {

namespace {

// Moves what the device holds into the ring, as far as the ring has room;
// the rest waits in the driver. Returns why the device is gone, or an empty
// text while it is there.
std::string ReadAvailable(int fd, TComDispatcher& dispatcher) {
  std::array<std::uint8_t, kRingSize> buffer;
  for (;;) {
    const int room = dispatcher.RingFree();
    if (room == 0) return {};
    const ssize_t n = read(fd, buffer.data(), static_cast<std::size_t>(room));
    if (n > 0) {
      dispatcher.Receive(buffer.data(), static_cast<int>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return {};
    return n == 0 ? std::string("hang-up") : SystemReason(errno);
  }
}

// Empties the wake-up pipe: each byte only asked for one more look.
void DrainWakeUps(int wakeFd) {
  char bytes[64];
  while (read(wakeFd, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

void RunDeviceReader(int fd, int wakeFd, const std::string& path, TComDispatcher& dispatcher,
                     const std::atomic<bool>& stop) {
  // A device that is gone is no longer polled, so that a hang-up cannot make
  // the loop spin; the passes go on, and with them the timer triggers.
  bool deviceGone = false;
  auto gone = [&](const std::string& reason) {
    deviceGone = true;
    dispatcher.DeviceGone(path, reason);
  };
  for (;;) {
    // With the ring full the device is not polled either: the loop would
    // spin on data it has no room for.
    const bool wantData = !deviceGone && dispatcher.RingFree() > 0;
    pollfd fds[2] = {{wakeFd, POLLIN, 0}, {fd, POLLIN, 0}};
    // Asleep until bytes come, a wake-up is asked for or a trigger falls due.
    const int ready = poll(fds, wantData ? 2 : 1, dispatcher.MillisecondsUntilNextDue());
    if (ready < 0 && errno != EINTR) {
      const int error = errno;
      std::cerr << "port: " << path << ": waiting for the device failed: " << SystemReason(error) << '\n';
      if (!deviceGone) gone("waiting for it failed: " + SystemReason(error));
      std::this_thread::sleep_for(std::chrono::milliseconds(kPassIntervalMs));
    }
    if (ready > 0 && fds[0].revents != 0) DrainWakeUps(wakeFd);
    if (stop) return;
    if (wantData && ready > 0 && fds[1].revents != 0) {
      const bool hungUp = (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
      if (const std::string reason = ReadAvailable(fd, dispatcher); !reason.empty())
        gone(reason);
      else if (hungUp)
        gone("hang-up");
    }
    dispatcher.Pass();
  }
}

}  // namespace port
