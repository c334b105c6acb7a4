#pragma once
// A serial driver played from a script, for the Win32 back end's reader and
// line settings: its receive queue, how its waits end, and the calls it
// refuses, as real drivers behave where Wine does not.
#include <mutex>
#include <string>
#include <vector>

#include "port/win32/CommDriver.h"

namespace testsupport {

class TScriptedDriver final : public port::TCommDriver {
public:
  enum class TWaits {
    kBlock,          // until bytes come or the mask is cleared, as most drivers
    kEndAtOnce,      // at once with an empty mask, data or not
    kAbortAtOnce,    // at once as aborted, as Wine's on a pseudo-terminal
    kNeverEnd,       // neither bytes, a cleared mask nor CancelIo end it
  };

  explicit TScriptedDriver(TWaits waits = TWaits::kBlock) : waits_(waits) {}

  // Bytes come in; a pending wait ends with EV_RXCHAR when announced.
  void Arrive(const std::string& bytes, bool announced = true);
  // Bytes that come in while the next read takes the queue: no event
  // announces them, since they come before the next wait starts.
  void ArriveDuringNextRead(const std::string& bytes);
  // The adapter is unplugged: every call fails with error from now on and a
  // pending wait ends with it.
  void Unplug(DWORD error);
  // ClearCommError fails with error while everything else works.
  void RefuseQueueState(DWORD error);
  void RefuseSetupComm() { refuseSetupComm_ = true; }

  int WaitsStarted() const;
  std::vector<DWORD> Escapes() const;
  // Completes a wait that the driver never ended, late, as such a driver may.
  void CompleteAbandonedWait();

  BOOL SetupComm(HANDLE, DWORD, DWORD) override;
  BOOL GetCommState(HANDLE, DCB* dcb) override;
  BOOL SetCommState(HANDLE, DCB* dcb) override;
  BOOL SetCommTimeouts(HANDLE, COMMTIMEOUTS*) override;
  BOOL EscapeCommFunction(HANDLE, DWORD function) override;
  BOOL SetCommMask(HANDLE, DWORD mask) override;
  BOOL WaitCommEvent(HANDLE, DWORD* mask, OVERLAPPED* overlapped) override;
  BOOL ClearCommError(HANDLE, DWORD* errors, COMSTAT* status) override;
  BOOL ReadFile(HANDLE, void* buffer, DWORD size, OVERLAPPED* overlapped) override;
  BOOL GetOverlappedResult(HANDLE, OVERLAPPED* overlapped, DWORD* count, BOOL wait) override;
  BOOL CancelIo(HANDLE) override;

private:
  void EndWait(DWORD error, DWORD mask);

  mutable std::mutex mutex_;
  const TWaits waits_;
  std::string queue_;
  std::string duringRead_;
  OVERLAPPED* pendingWait_ = nullptr;
  DWORD* pendingMask_ = nullptr;
  DWORD unplugged_ = 0;
  DWORD queueStateError_ = 0;
  bool refuseSetupComm_ = false;
  int waitsStarted_ = 0;
  std::vector<DWORD> escapes_;
};

}  // namespace testsupport
