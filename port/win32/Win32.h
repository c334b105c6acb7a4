#pragma once
// The Win32 back end's helpers, one concern per file.
#include <windows.h>

#include <string>

#include "port/Backend.h"
#include "port/win32/CommDriver.h"

namespace port {

// SystemError.cpp: the system's own text for an error code, and the exception
// for a failed CreateFileA of path.
std::string SystemReason(DWORD error);
[[noreturn]] void RaiseOpenError(const std::string& path, DWORD error);
// Whether a failed call on an open device means that the device has gone
// (unplugged, or its driver stopped), as opposed to a call it refuses.
bool DeviceGoneError(DWORD error);

// DeviceHandle.cpp: opens a device for this program alone, for overlapped
// input and output; raises the failure's exception.
HANDLE OpenDeviceHandle(const std::string& path);

// LineSettings.cpp: queue sizes, framing, speed, modem lines, flow control and
// read time-outs; raises ESetupFailed. MakeDcb is the part that turns the
// settings into the device control block's fields (all but its length).
void ApplyLineSettings(TCommDriver& driver, HANDLE device, const std::string& path, const TLineSettings& settings);
void MakeDcb(DCB& dcb, const TLineSettings& settings);

// DeviceReader.cpp: the dispatcher thread's loop. Waits for received bytes
// (an overlapped WaitCommEvent), reads what the driver's queue holds into the
// dispatcher's ring and makes a pass whenever bytes come, wake is set or the
// dispatcher has something due, until stop is set. Tells the dispatcher when
// the device goes away. A pending wait or read is ended before it returns,
// within about two seconds whatever the driver does.
void RunDeviceReader(TCommDriver& driver, HANDLE device, HANDLE stop, HANDLE wake, const std::string& path,
                     TComDispatcher& dispatcher);

}  // namespace port
