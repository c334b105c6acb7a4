/*
 * Owns a port's handle and the two events that steer its dispatcher thread. The line is set up and
 * both events exist before the thread starts, and the thread is ended before any of them is
 * closed.
 */
#include <iostream>
#include <optional>

#include "port/DispatcherThread.h"
#include "port/SerialException.h"
#include "port/win32/Win32.h"

namespace port {

struct TSerialDevice::TImpl {
  std::string path;
  TComDispatcher& dispatcher;
  // CreateFile reports failure with this value, CreateEvent with null, hence the different empty
  // marks.
  HANDLE device = INVALID_HANDLE_VALUE;
  HANDLE stop = nullptr;
  HANDLE wake = nullptr;
  std::optional<TDispatcherThread> thread;

  TImpl(std::string devicePath, TComDispatcher& d) : path(std::move(devicePath)), dispatcher(d) {}

  void Set(HANDLE event) const {
    if (!SetEvent(event))
      std::cerr << "port: " << path << ": waking the dispatcher thread failed: " << SystemReason(GetLastError())
                << '\n';
  }

  ~TImpl() {
    thread.reset();  // before the handles it waits on
    if (stop != nullptr) CloseHandle(stop);
    if (wake != nullptr) CloseHandle(wake);
    if (device != INVALID_HANDLE_VALUE && !CloseHandle(device))
      std::cerr << "port: " << path << ": closing failed: " << SystemReason(GetLastError()) << '\n';
  }
};

// A throw part-way leaves impl_ to close just the handles already made.
TSerialDevice::TSerialDevice(std::string path, const TLineSettings& settings, TComDispatcher& dispatcher)
    : impl_(std::make_unique<TImpl>(std::move(path), dispatcher)) {
  TImpl& d = *impl_;
  d.device = OpenDeviceHandle(d.path);
  ApplyLineSettings(SystemCommDriver(), d.device, d.path, settings);

  // Manual reset: once set it stays so, and ends the loop whether it is waiting for events or for
  // a read.
  d.stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // Auto reset: one wait uses it up, and several requests before that wait merge into one pass.
  d.wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (d.stop == nullptr || d.wake == nullptr)
    throw EOpenFailed(d.path + ": creating the dispatcher's events failed: " + SystemReason(GetLastError()));

  d.thread.emplace(
      d.path, d.dispatcher,
      [&d] { RunDeviceReader(SystemCommDriver(), d.device, d.stop, d.wake, d.path, d.dispatcher); },
      [&d] { d.Set(d.stop); }, [&d] { d.Set(d.wake); });
}

TSerialDevice::~TSerialDevice() = default;

}  // namespace port
