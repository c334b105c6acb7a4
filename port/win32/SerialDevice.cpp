#include <atomic>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "port/SerialException.h"
#include "port/win32/Win32.h"

namespace port {

struct TSerialDevice::TImpl {
  std::string path;
  TComDispatcher& dispatcher;
  HANDLE device = INVALID_HANDLE_VALUE;
  HANDLE stop = nullptr;
  HANDLE wake = nullptr;
  std::atomic<bool> finished{false};
  std::thread thread;

  TImpl(std::string devicePath, TComDispatcher& d) : path(std::move(devicePath)), dispatcher(d) {}

  ~TImpl() {
    if (stop != nullptr) CloseHandle(stop);
    if (wake != nullptr) CloseHandle(wake);
    if (device != INVALID_HANDLE_VALUE && !CloseHandle(device))
      std::cerr << "port: " << path << ": closing failed: " << SystemReason(GetLastError()) << '\n';
  }
};

TSerialDevice::TSerialDevice(std::string path, const TLineSettings& settings, TComDispatcher& dispatcher)
    : impl_(std::make_unique<TImpl>(std::move(path), dispatcher)) {
  TImpl& d = *impl_;
  d.device = OpenDeviceHandle(d.path);
  ApplyLineSettings(d.device, d.path, settings);

  d.stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  d.wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (d.stop == nullptr || d.wake == nullptr)
    throw EOpenFailed(d.path + ": creating the dispatcher's events failed: " + SystemReason(GetLastError()));

  try {
    d.thread = std::thread([&d] {
      // Known before the first notice, which may come before the
      // constructor below has returned.
      d.dispatcher.SetThreadId(std::this_thread::get_id());
      try {
        RunDeviceReader(d.device, d.stop, d.wake, d.path, d.dispatcher);
      } catch (const std::exception& e) {
        std::cerr << "port: " << d.path << ": the dispatcher thread stopped: " << e.what() << '\n';
      }
      d.finished = true;
    });
  } catch (const std::system_error& e) {
    throw EOpenFailed(d.path + ": starting the dispatcher thread failed: " + e.what());
  }
  dispatcher.SetThreadId(d.thread.get_id());
  dispatcher.SetWaker([&d] {
    if (!SetEvent(d.wake))
      std::cerr << "port: " << d.path << ": waking the dispatcher thread failed: " << SystemReason(GetLastError())
                << '\n';
  });
}

TSerialDevice::~TSerialDevice() {
  TImpl& d = *impl_;
  if (std::this_thread::get_id() == d.thread.get_id()) {
    std::cerr << "port: " << d.path << ": a port cannot be closed from its own notice handler\n";
    std::abort();
  }
  if (!SetEvent(d.stop))
    std::cerr << "port: " << d.path << ": waking the dispatcher thread failed: " << SystemReason(GetLastError())
              << '\n';
  // The thread may be waiting for a hand-over to this thread: serve it while
  // waiting.
  WaitServing([&d] { return d.finished.load(); });
  d.thread.join();
  d.dispatcher.SetWaker({});
  d.dispatcher.SetThreadId(std::thread::id());
}

}  // namespace port
