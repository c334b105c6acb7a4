/*
 * Keeps one serial device open and runs the dispatcher's thread on it. The constructor claims the
 * device, opens it, sets the line, makes a wake-up pipe and starts the thread last, so that the
 * read loop finds all it uses ready. From then on the stop flag and bytes in the pipe steer the
 * loop.
 */
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <iostream>
#include <optional>

#include "port/DispatcherThread.h"
#include "port/SerialException.h"
#include "port/posix/DeviceClaim.h"
#include "port/posix/Posix.h"

namespace port {

struct TSerialDevice::TImpl {
  std::string path;
  TComDispatcher& dispatcher;
  TDeviceClaim claim;  // outlives the descriptor: its lock file goes last
  int fd = -1;
  int wakeRead = -1;
  int wakeWrite = -1;
  std::atomic<bool> stop{false};
  std::optional<TDispatcherThread> thread;

  TImpl(std::string devicePath, TComDispatcher& d) : path(std::move(devicePath)), dispatcher(d) {}

  // A full pipe already holds a wake-up; anything else is reported.
  void WakeUp() const {
    const char byte = 0;
    // The pipe does not block, so a write into a full one fails with EAGAIN instead of holding up
    // the caller.
    if (write(wakeWrite, &byte, 1) != 1 && errno != EAGAIN)
      std::cerr << "port: " << path << ": waking the dispatcher thread failed: " << SystemReason(errno) << '\n';
  }

  ~TImpl() {
    thread.reset();  // before the descriptors it reads
    if (wakeRead >= 0) close(wakeRead);
    if (wakeWrite >= 0) close(wakeWrite);
    if (fd >= 0) CloseExclusive(fd, path, dispatcher.DeviceHasGone());
  }
};

// When a step throws, impl_ is still destroyed, and its destructor skips the descriptors left at
// -1.
TSerialDevice::TSerialDevice(std::string path, const TLineSettings& settings, TComDispatcher& dispatcher)
    : impl_(std::make_unique<TImpl>(std::move(path), dispatcher)) {
  TImpl& d = *impl_;
  d.claim = ClaimDevice(d.path);
  d.fd = OpenExclusive(d.path);
  ApplyLineSettings(d.fd, d.path, settings);

  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
    throw EOpenFailed(d.path + ": creating the dispatcher's wake-up pipe failed: " + SystemReason(errno));
  d.wakeRead = wake[0];
  d.wakeWrite = wake[1];

  d.thread.emplace(
      d.path, d.dispatcher, [&d] { RunDeviceReader(d.fd, d.wakeRead, d.path, d.dispatcher, d.stop); },
      [&d] {
        // Set before the byte goes out: a loop woken first could still read false and sleep again.
        d.stop = true;
        d.WakeUp();
      },
      [&d] { d.WakeUp(); });
}

TSerialDevice::~TSerialDevice() = default;

}  // namespace port
