#pragma once
// The calls the Win32 back end makes of a serial driver, behind one seam, so
// that tests can play the behaviours of real drivers that Wine does not show.
// Each call has the system function's meaning, errors through SetLastError.
#include <windows.h>

namespace port {

class TCommDriver {
public:
  virtual ~TCommDriver() = default;
  virtual BOOL SetupComm(HANDLE device, DWORD inSize, DWORD outSize) = 0;
  virtual BOOL GetCommState(HANDLE device, DCB* dcb) = 0;
  virtual BOOL SetCommState(HANDLE device, DCB* dcb) = 0;
  virtual BOOL SetCommTimeouts(HANDLE device, COMMTIMEOUTS* timeouts) = 0;
  virtual BOOL EscapeCommFunction(HANDLE device, DWORD function) = 0;
  virtual BOOL SetCommMask(HANDLE device, DWORD mask) = 0;
  virtual BOOL WaitCommEvent(HANDLE device, DWORD* mask, OVERLAPPED* overlapped) = 0;
  virtual BOOL ClearCommError(HANDLE device, DWORD* errors, COMSTAT* status) = 0;
  virtual BOOL ReadFile(HANDLE device, void* buffer, DWORD size, OVERLAPPED* overlapped) = 0;
  virtual BOOL GetOverlappedResult(HANDLE device, OVERLAPPED* overlapped, DWORD* count, BOOL wait) = 0;
  virtual BOOL CancelIo(HANDLE device) = 0;
};

// The system's own functions.
TCommDriver& SystemCommDriver();

}  // namespace port
