#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <thread>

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
  std::atomic<bool> finished{false};
  std::thread thread;

  TImpl(std::string devicePath, TComDispatcher& d) : path(std::move(devicePath)), dispatcher(d) {}

  // A full pipe already holds a wake-up; anything else is reported.
  void WakeUp() const {
    const char byte = 0;
    if (write(wakeWrite, &byte, 1) != 1 && errno != EAGAIN)
      std::cerr << "port: " << path << ": waking the dispatcher thread failed: " << SystemReason(errno) << '\n';
  }

  ~TImpl() {
    if (wakeRead >= 0) close(wakeRead);
    if (wakeWrite >= 0) close(wakeWrite);
    if (fd >= 0) CloseExclusive(fd, path);
  }
};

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

  try {
    d.thread = std::thread([&d] {
      // Known before the first notice, which may come before the
      // constructor below has returned.
      d.dispatcher.SetThreadId(std::this_thread::get_id());
      try {
        RunDeviceReader(d.fd, d.wakeRead, d.path, d.dispatcher, d.stop);
      } catch (const std::exception& e) {
        std::cerr << "port: " << d.path << ": the dispatcher thread stopped: " << e.what() << '\n';
      }
      d.finished = true;
    });
  } catch (const std::system_error& e) {
    throw EOpenFailed(d.path + ": starting the dispatcher thread failed: " + e.what());
  }
  dispatcher.SetThreadId(d.thread.get_id());
  dispatcher.SetWaker([&d] { d.WakeUp(); });
}

TSerialDevice::~TSerialDevice() {
  TImpl& d = *impl_;
  if (std::this_thread::get_id() == d.thread.get_id()) {
    std::cerr << "port: " << d.path << ": a port cannot be closed from its own notice handler\n";
    std::abort();
  }
  d.stop = true;
  d.WakeUp();
  // The thread may be waiting for a hand-over to this thread: serve it while
  // waiting.
  WaitServing([&d] { return d.finished.load(); });
  d.thread.join();
  d.dispatcher.SetWaker({});
  d.dispatcher.SetThreadId(std::thread::id());
}

}  // namespace port
