/*
 * Passes each call of the driver interface straight to the Windows function of the same name.
 * Nothing runs between that function and the return, so the caller can still read its error with
 * GetLastError.
 */
#include "port/win32/CommDriver.h"

namespace port {

namespace {

class TSystemCommDriver final : public TCommDriver {
public:
  // The leading :: matters here and below: without it the name would find this member and call
  // itself.
  BOOL SetupComm(HANDLE device, DWORD inSize, DWORD outSize) override {
    return ::SetupComm(device, inSize, outSize);
  }
  BOOL GetCommState(HANDLE device, DCB* dcb) override { return ::GetCommState(device, dcb); }
  BOOL SetCommState(HANDLE device, DCB* dcb) override { return ::SetCommState(device, dcb); }
  BOOL SetCommTimeouts(HANDLE device, COMMTIMEOUTS* timeouts) override {
    return ::SetCommTimeouts(device, timeouts);
  }
  BOOL EscapeCommFunction(HANDLE device, DWORD function) override { return ::EscapeCommFunction(device, function); }
  BOOL SetCommMask(HANDLE device, DWORD mask) override { return ::SetCommMask(device, mask); }
  BOOL WaitCommEvent(HANDLE device, DWORD* mask, OVERLAPPED* overlapped) override {
    return ::WaitCommEvent(device, mask, overlapped);
  }
  BOOL ClearCommError(HANDLE device, DWORD* errors, COMSTAT* status) override {
    return ::ClearCommError(device, errors, status);
  }
  BOOL ReadFile(HANDLE device, void* buffer, DWORD size, OVERLAPPED* overlapped) override {
    // No byte count is taken here, since the read may still be pending; GetOverlappedResult
    // delivers it later.
    return ::ReadFile(device, buffer, size, nullptr, overlapped);
  }
  BOOL GetOverlappedResult(HANDLE device, OVERLAPPED* overlapped, DWORD* count, BOOL wait) override {
    return ::GetOverlappedResult(device, overlapped, count, wait);
  }
  BOOL CancelIo(HANDLE device) override { return ::CancelIo(device); }
};

}  // namespace

TCommDriver& SystemCommDriver() {
  // Built at the first call and shared by all ports, which works because it holds no state.
  static TSystemCommDriver driver;
  return driver;
}

}  // namespace port
