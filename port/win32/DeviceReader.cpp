#include <algorithm>
#include <array>

#include "port/win32/Win32.h"

namespace port {

namespace {

enum class TStep { kNothingQueued, kRead, kStopped, kDeviceGone };

std::string Reason(const char* what, DWORD error) { return std::string(what) + ": " + SystemReason(error); }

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
  auto gone = [&](const char* what, DWORD error) {
    dispatcher.DeviceGone(path, Reason(what, error));
    return TStep::kDeviceGone;
  };
  DWORD errors = 0;
  COMSTAT status{};
  if (!ClearCommError(device, &errors, &status)) return gone("reading the queue state", GetLastError());
  const DWORD wanted = std::min<DWORD>(status.cbInQue, static_cast<DWORD>(dispatcher.RingFree()));
  if (wanted == 0) return TStep::kNothingQueued;

  DWORD count = 0;
  if (!read.Started(ReadFile(device, buffer.data(), wanted, nullptr, read.Start())))
    return gone("reading", read.Error());
  const HANDLE waits[2] = {stop, read.Event()};
  if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return TStep::kStopped;
  // A time-out still counts its bytes: Wine reports it as ERROR_TIMEOUT.
  if (!read.Finish(count) && read.Error() != ERROR_TIMEOUT) return gone("reading", read.Error());
  dispatcher.Receive(buffer.data(), static_cast<int>(count));
  return TStep::kRead;
}

}  // namespace

void RunDeviceReader(HANDLE device, HANDLE stop, HANDLE wake, const std::string& path, TComDispatcher& dispatcher) {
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
  auto gone = [&](const char* what, DWORD error) {
    deviceGone = true;
    dispatcher.DeviceGone(path, Reason(what, error));
  };
  if (!wait.Valid() || !read.Valid()) {
    gone("creating the wait events", GetLastError());
  } else if (!SetCommMask(device, EV_RXCHAR)) {
    gone("asking for receive events", GetLastError());
  }
  // While bytes keep coming, the queue is read again at once instead of
  // waiting for the next receive event.
  bool keepReading = false;
  for (;;) {
    if (!deviceGone && !wait.Pending() && !wait.Started(WaitCommEvent(device, &mask, wait.Start())))
      gone("waiting for data", wait.Error());
    // Asleep until bytes come, a wake-up is asked for or a trigger falls due.
    const int due = keepReading ? 0 : dispatcher.MillisecondsUntilNextDue();
    const HANDLE waits[3] = {stop, wake, wait.Event()};
    const DWORD woken =
        WaitForMultipleObjects(wait.Pending() ? 3 : 2, waits, FALSE, due < 0 ? INFINITE : static_cast<DWORD>(due));
    if (woken == WAIT_OBJECT_0) return;
    if (woken == WAIT_FAILED) {
      gone("waiting failed", GetLastError());
      Sleep(kPassIntervalMs);
    }
    if (woken == WAIT_OBJECT_0 + 2) {
      // Wine ends every wait on a pseudo-terminal as aborted, data or not;
      // either way the queue tells.
      DWORD ignored = 0;
      if (!wait.Finish(ignored) && wait.Error() != ERROR_OPERATION_ABORTED) gone("waiting for data", wait.Error());
    }
    // With the ring full the device is not read: the bytes wait in the
    // driver's queue.
    keepReading = false;
    if (!deviceGone && dispatcher.RingFree() > 0) {
      const TStep step = ReadQueued(device, stop, read, buffer, path, dispatcher);
      if (step == TStep::kStopped) return;
      deviceGone = deviceGone || step == TStep::kDeviceGone;
      keepReading = step == TStep::kRead;
    }
    dispatcher.Pass();
  }
}

}  // namespace port
