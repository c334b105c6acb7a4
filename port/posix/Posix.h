#pragma once
// The POSIX back end's helpers, one concern per file.
#include <termios.h>

#include <atomic>
#include <string>

#include "port/Backend.h"

namespace port {

// ExclusiveOpen.cpp: opens a device for this program alone; raises the
// failure's exception. CloseExclusive gives the device back, quietly when it
// has gone.
int OpenExclusive(const std::string& path);
void CloseExclusive(int fd, const std::string& path, bool deviceGone) noexcept;

// LineSettings.cpp: raw input at the settings' speed and framing, with the
// modem lines set as asked; raises ESetupFailed. MakeLineTermios is the part
// that turns the settings into terminal flags (all but the speed).
void ApplyLineSettings(int fd, const std::string& path, const TLineSettings& settings);
void MakeLineTermios(termios& t, const TLineSettings& settings);

// SystemError.cpp: the exception for a failed open() of path.
[[noreturn]] void RaiseOpenError(const std::string& path, int error);
std::string SystemReason(int error);

// DeviceReader.cpp: the dispatcher thread's loop. Reads the device into the
// dispatcher's ring and makes a pass whenever data comes, a byte on wakeFd
// asks for one, or the dispatcher has something due; ends once stop is set
// and wakeFd has woken it. Tells the dispatcher when the device goes away.
void RunDeviceReader(int fd, int wakeFd, const std::string& path, TComDispatcher& dispatcher,
                     const std::atomic<bool>& stop);

}  // namespace port
