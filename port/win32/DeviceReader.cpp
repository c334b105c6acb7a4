#include <algorithm>
#include <array>
#include <iostream>

#include "port/win32/Win32.h"

namespace port {

namespace {

enum class TStep { kNothingQueued, kRead, kStopped, kDeviceGone };

void ReportGone(const std::string& path, const char* what, DWORD error) {
  std::cerr << "port: " << path << ": the device went away (" << what << ": " << SystemReason(error)
            << "); no more data until the port is closed and opened again\n";
}

// An overlapped operation of the device, waited for together with the stop
// event. When stop comes first the operation is cancelled and waited for, so
// that nothing it writes to outlives it.
class TOverlapped {
public:
  explicit TOverlapped(HANDLE device) : device_(device) {
    overlapped_.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  }
  ~TOverlapped() {
    if (pending_) Cancel();
    if (overlapped_.hEvent != nullptr) CloseHandle(overlapped_.hEvent);
  }
  TOverlapped(const TOverlapped&) = delete;
  TOverlapped& operator=(const TOverlapped&) = delete;

  bool Valid() const { return overlapped_.hEvent != nullptr; }
  OVERLAPPED* Start() {
    ResetEvent(overlapped_.hEvent);
    pending_ = true;
    return &overlapped_;
  }
  // After the call that Start() went to: false when it failed at once, with
  // its error in error_.
  bool Started(BOOL ok) {
    error_ = ok ? ERROR_SUCCESS : GetLastError();
    if (ok || error_ == ERROR_IO_PENDING) return true;
    pending_ = false;
    return false;
  }
  HANDLE Event() const { return overlapped_.hEvent; }
  bool Pending() const { return pending_; }
  // The result of the operation whose event is set: true, or false with
  // error_ set. It waits, since Wine sets the event of a serial wait a moment
  // before it writes the wait's result.
  bool Finish(DWORD& count) {
    pending_ = false;
    const BOOL ok = GetOverlappedResult(device_, &overlapped_, &count, TRUE);
    error_ = ok ? ERROR_SUCCESS : GetLastError();
    return ok;
  }
  void Cancel() {
    DWORD ignored = 0;
    CancelIo(device_);
    GetOverlappedResult(device_, &overlapped_, &ignored, TRUE);
    pending_ = false;
  }
  DWORD Error() const { return error_; }

private:
  HANDLE device_;
  OVERLAPPED overlapped_{};
  bool pending_ = false;
  DWORD error_ = ERROR_SUCCESS;
};

// Reads what the driver's queue holds, as far as the ring has room. The read
// returns at once with the queued bytes (ReadIntervalTimeout MAXDWORD); Wine
// keeps it pending until data is there, which it is.
TStep ReadQueued(HANDLE device, HANDLE stop, TOverlapped& read, std::array<std::uint8_t, kRingSize>& buffer,
                 const std::string& path, TComDispatcher& dispatcher) {
  DWORD errors = 0;
  COMSTAT status{};
  if (!ClearCommError(device, &errors, &status)) {
    ReportGone(path, "reading the queue state", GetLastError());
    return TStep::kDeviceGone;
  }
  const DWORD wanted = std::min<DWORD>(status.cbInQue, static_cast<DWORD>(dispatcher.RingFree()));
  if (wanted == 0) return TStep::kNothingQueued;

  DWORD count = 0;
  if (!read.Started(ReadFile(device, buffer.data(), wanted, nullptr, read.Start()))) {
    ReportGone(path, "reading", read.Error());
    return TStep::kDeviceGone;
  }
  const HANDLE waits[2] = {stop, read.Event()};
  if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return TStep::kStopped;
  // A time-out still counts its bytes: Wine reports it as ERROR_TIMEOUT.
  if (!read.Finish(count) && read.Error() != ERROR_TIMEOUT) {
    ReportGone(path, "reading", read.Error());
    return TStep::kDeviceGone;
  }
  dispatcher.Receive(buffer.data(), static_cast<int>(count));
  return TStep::kRead;
}

}  // namespace

void RunDeviceReader(HANDLE device, HANDLE stop, const std::string& path, TComDispatcher& dispatcher) {
  // Declared before the operations that write to them: a pending operation
  // is cancelled and waited for before these go.
  std::array<std::uint8_t, kRingSize> buffer;
  DWORD mask = 0;
  TOverlapped wait(device);
  TOverlapped read(device);
  // A device that is gone is no longer waited for nor read, so that its
  // failures cannot make the loop spin; the passes go on, and with them the
  // timer triggers.
  bool deviceGone = false;
  if (!wait.Valid() || !read.Valid()) {
    ReportGone(path, "creating the wait events", GetLastError());
    deviceGone = true;
  } else if (!SetCommMask(device, EV_RXCHAR)) {
    ReportGone(path, "asking for receive events", GetLastError());
    deviceGone = true;
  }
  // While bytes keep coming, the queue is read again at once instead of
  // waiting for the next receive event.
  bool keepReading = false;
  for (;;) {
    if (!deviceGone && !wait.Pending() && !wait.Started(WaitCommEvent(device, &mask, wait.Start()))) {
      ReportGone(path, "waiting for data", wait.Error());
      deviceGone = true;
    }
    const HANDLE waits[2] = {stop, wait.Event()};
    const DWORD woken =
        WaitForMultipleObjects(wait.Pending() ? 2 : 1, waits, FALSE, keepReading ? 0 : kPassIntervalMs);
    if (woken == WAIT_OBJECT_0) return;
    if (woken == WAIT_OBJECT_0 + 1) {
      // Wine ends every wait on a pseudo-terminal as aborted, data or not;
      // either way the queue tells.
      DWORD ignored = 0;
      if (!wait.Finish(ignored) && wait.Error() != ERROR_OPERATION_ABORTED) {
        ReportGone(path, "waiting for data", wait.Error());
        deviceGone = true;
      }
    }
    // With the ring full the device is not read: the bytes wait in the
    // driver's queue.
    keepReading = false;
    if (!deviceGone && dispatcher.RingFree() > 0) {
      const TStep step = ReadQueued(device, stop, read, buffer, path, dispatcher);
      if (step == TStep::kStopped) return;
      deviceGone = step == TStep::kDeviceGone;
      keepReading = step == TStep::kRead;
    }
    dispatcher.Pass();
  }
}

}  // namespace port
