#include <algorithm>
#include <iostream>
#include <set>
#include <string>

#include "port/win32/Overlapped.h"
#include "port/win32/Win32.h"

namespace port {

namespace {

// Drivers whose wait ends at once with nothing to read (Wine's on a
// pseudo-terminal, some virtual ports) would keep the thread busy: after such
// an empty round the next wait starts only after a pause that doubles up to
// kIdlePauseMaxMs. Meanwhile the queue is looked at every kQueueLookMs, far
// cheaper than a wait; bytes end the pause.
constexpr DWORD kIdlePauseMaxMs = 400;
constexpr DWORD kQueueLookMs = kPassIntervalMs;

class TIdlePause {
public:
  void Empty() {
    ms_ = ms_ == 0 ? 1 : std::min(2 * ms_, kIdlePauseMaxMs);
    resumeAt_ = GetTickCount64() + ms_;
  }
  void Busy() {
    ms_ = 0;
    resumeAt_ = 0;
  }
  // Milliseconds left, 0 when over.
  DWORD Left() const {
    const ULONGLONG now = GetTickCount64();
    return now >= resumeAt_ ? 0 : static_cast<DWORD>(resumeAt_ - now);
  }

private:
  DWORD ms_ = 0;
  ULONGLONG resumeAt_ = 0;
};

// The reader's state and its answers to the driver, for one open device.
class TReader {
public:
  TReader(TCommDriver& driver, HANDLE device, HANDLE stop, HANDLE wake, const std::string& path,
          TComDispatcher& dispatcher)
      : driver_(driver),
        device_(device),
        stop_(stop),
        wake_(wake),
        path_(path),
        dispatcher_(dispatcher),
        // Clearing the mask is what completes a pending wait on every driver.
        wait_(driver, device, path, "the wait for data", [this] { driver_.SetCommMask(device_, 0); }),
        read_(driver, device, path, "a read", nullptr) {}

  void Run();

private:
  enum class TRead { kNothing, kBytes, kStopped };

  void StartWait();
  TRead ReadQueued();
  // A failed call: the device-gone errors end reading, once; any other is
  // told once and the loop goes on.
  void Failed(const char* what, DWORD error);

  TCommDriver& driver_;
  HANDLE device_;
  HANDLE stop_;
  HANDLE wake_;
  const std::string& path_;
  TComDispatcher& dispatcher_;
  TOverlapped wait_;
  TOverlapped read_;
  TIdlePause pause_;
  // A device that is gone is no longer waited for nor read, so that its
  // failures cannot make the loop spin; the passes go on, and with them the
  // timer triggers.
  bool deviceGone_ = false;
  std::set<std::string> told_;
};

void TReader::Failed(const char* what, DWORD error) {
  const std::string reason = std::string(what) + ": " + SystemReason(error);
  if (DeviceGoneError(error)) {
    if (!deviceGone_) dispatcher_.DeviceGone(path_, reason);
    deviceGone_ = true;
  } else if (told_.insert(std::string(what) + std::to_string(error)).second) {
    std::cerr << "port: " << path_ << ": " << reason << " (reading goes on)\n";
  }
}

void TReader::StartWait() {
  if (wait_.Started(driver_.WaitCommEvent(device_, &wait_.Memory().mask, wait_.Start()))) return;
  Failed("waiting for data", wait_.Error());
  pause_.Empty();
}

// Reads what the driver's queue holds, as far as the ring has room. The read
// returns at once with the queued bytes (ReadIntervalTimeout MAXDWORD); Wine
// keeps it pending until data is there, which it is.
TReader::TRead TReader::ReadQueued() {
  DWORD errors = 0;
  COMSTAT status{};
  DWORD wanted = static_cast<DWORD>(dispatcher_.RingFree());
  if (driver_.ClearCommError(device_, &errors, &status)) {
    wanted = std::min<DWORD>(status.cbInQue, wanted);
  } else {
    // Some virtual ports refuse the queue state and read all the same: the
    // read then takes what is there.
    Failed("reading the queue state", GetLastError());
    if (deviceGone_) return TRead::kNothing;
  }
  if (wanted == 0) return TRead::kNothing;

  DWORD count = 0;
  if (!read_.Started(driver_.ReadFile(device_, read_.Memory().bytes.data(), wanted, read_.Start()))) {
    Failed("reading", read_.Error());
    return TRead::kNothing;
  }
  const HANDLE waits[2] = {stop_, read_.Event()};
  if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return TRead::kStopped;
  // A time-out still counts its bytes: Wine reports it as ERROR_TIMEOUT.
  if (!read_.Finish(count) && read_.Error() != ERROR_TIMEOUT) {
    Failed("reading", read_.Error());
    return TRead::kNothing;
  }
  if (count == 0) return TRead::kNothing;
  dispatcher_.Receive(read_.Memory().bytes.data(), static_cast<int>(count));
  return TRead::kBytes;
}

void TReader::Run() {
  if (!wait_.Valid() || !read_.Valid()) {
    Failed("creating the wait events", GetLastError());
  } else if (!driver_.SetCommMask(device_, EV_RXCHAR)) {
    Failed("asking for receive events", GetLastError());
  }
  // Bytes may still be queued that no receive event will announce again:
  // the queue is read again at once until it is empty.
  bool queueUnread = false;
  for (;;) {
    if (!deviceGone_ && !wait_.Pending() && pause_.Left() == 0) StartWait();
    // Asleep until bytes come, a wake-up is asked for, a trigger falls due
    // or the pause after an empty round is over.
    DWORD sleep = INFINITE;
    if (const int due = dispatcher_.MillisecondsUntilNextDue(); due >= 0) sleep = static_cast<DWORD>(due);
    if (queueUnread && dispatcher_.RingFree() > 0) sleep = 0;
    if (!deviceGone_ && !wait_.Pending()) sleep = std::min({sleep, pause_.Left(), kQueueLookMs});
    const HANDLE waits[3] = {stop_, wake_, wait_.Event()};
    const DWORD woken = WaitForMultipleObjects(wait_.Pending() ? 3 : 2, waits, FALSE, sleep);
    if (woken == WAIT_OBJECT_0) return;
    if (woken == WAIT_FAILED) {
      Failed("waiting failed", GetLastError());
      Sleep(kPassIntervalMs);
    }
    if (woken == WAIT_OBJECT_0 + 2) {
      // Wine ends every wait on a pseudo-terminal as aborted, data or not;
      // either way the queue tells.
      DWORD ignored = 0;
      if (!wait_.Finish(ignored) && wait_.Error() != ERROR_OPERATION_ABORTED) Failed("waiting for data", wait_.Error());
    }
    // With the ring full the device is not read: the bytes wait in the
    // driver's queue until the pass has made room.
    queueUnread = dispatcher_.RingFree() == 0;
    if (!deviceGone_ && !queueUnread) {
      const TRead read = ReadQueued();
      if (read == TRead::kStopped) return;
      queueUnread = read == TRead::kBytes;
      if (queueUnread)
        pause_.Busy();
      else if (woken == WAIT_OBJECT_0 + 2)
        pause_.Empty();
    }
    dispatcher_.Pass();
  }
}

}  // namespace

void RunDeviceReader(TCommDriver& driver, HANDLE device, HANDLE stop, HANDLE wake, const std::string& path,
                     TComDispatcher& dispatcher) {
  TReader(driver, device, stop, wake, path, dispatcher).Run();
}

}  // namespace port
