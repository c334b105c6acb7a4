#include <iostream>

#include "port/SerialException.h"
#include "port/win32/Win32.h"

namespace port {

namespace {

BYTE ParityCode(TParity parity) {
  switch (parity) {
    case pOdd: return ODDPARITY;
    case pEven: return EVENPARITY;
    case pMark: return MARKPARITY;
    case pSpace: return SPACEPARITY;
    default: return NOPARITY;
  }
}

BYTE StopBitsCode(TStopBits stopBits) {
  switch (stopBits) {
    case sbOne5StopBits: return ONE5STOPBITS;
    case sbTwoStopBits: return TWOSTOPBITS;
    default: return ONESTOPBIT;
  }
}

[[noreturn]] void Fail(const std::string& path, const char* what) {
  throw ESetupFailed(path + ": " + what + " failed: " + SystemReason(GetLastError()));
}

// Devices without modem lines (a pseudo-terminal under Wine among them)
// refuse the request; they are accepted as they are.
void RaiseModemLine(TCommDriver& driver, HANDLE device, const std::string& path, DWORD function, const char* what) {
  if (driver.EscapeCommFunction(device, function)) return;
  const DWORD error = GetLastError();
  if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) return;
  throw ESetupFailed(path + ": raising " + what + " failed: " + SystemReason(error));
}

}  // namespace

void MakeDcb(DCB& dcb, const TLineSettings& settings) {
  dcb.BaudRate = static_cast<DWORD>(settings.baud);
  dcb.ByteSize = static_cast<BYTE>(settings.dataBits);
  dcb.Parity = ParityCode(settings.parity);
  dcb.StopBits = StopBitsCode(settings.stopBits);
  dcb.fBinary = TRUE;
  // Bytes pass as the line delivers them: no parity check that replaces or
  // drops them, no NUL stripping, no stop of reading on a line error.
  dcb.fParity = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  dcb.fAbortOnError = FALSE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fOutxCtsFlow = (settings.hwFlow & hfOutCTS) != 0;
  dcb.fOutxDsrFlow = (settings.hwFlow & hfOutDSR) != 0;
  dcb.fDtrControl = (settings.hwFlow & hfControlDTR) != 0 ? DTR_CONTROL_HANDSHAKE
                    : settings.dtr                         ? DTR_CONTROL_ENABLE
                                                           : DTR_CONTROL_DISABLE;
  dcb.fRtsControl = (settings.hwFlow & hfControlRTS) != 0 ? RTS_CONTROL_HANDSHAKE
                    : settings.rts                         ? RTS_CONTROL_ENABLE
                                                           : RTS_CONTROL_DISABLE;
  dcb.fInX = settings.swFlow == swfReceive || settings.swFlow == swfBoth;
  dcb.fOutX = settings.swFlow == swfTransmit || settings.swFlow == swfBoth;
  // Some drivers hand back a block whose flow characters are all 0, and
  // some on-board UARTs refuse it as it is: XON and XOFF must differ.
  dcb.XonChar = 0x11;
  dcb.XoffChar = 0x13;
}

void ApplyLineSettings(TCommDriver& driver, HANDLE device, const std::string& path, const TLineSettings& settings) {
  // Queue sizes are a wish that drivers may ignore or refuse: the port
  // works with the driver's own.
  if (!driver.SetupComm(device, static_cast<DWORD>(settings.inSize), static_cast<DWORD>(settings.outSize)))
    std::cerr << "port: " << path << ": the driver kept its own queue sizes: " << SystemReason(GetLastError())
              << '\n';

  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!driver.GetCommState(device, &dcb)) Fail(path, "reading the line settings");
  MakeDcb(dcb, settings);
  if (!driver.SetCommState(device, &dcb)) Fail(path, "applying the line settings");

  // A read returns at once with what the driver holds: the dispatcher
  // thread reads only what the queue state announces.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  if (!driver.SetCommTimeouts(device, &timeouts)) Fail(path, "setting the read time-outs");

  // Raised once more on their own: some drivers take the control block's
  // line states only at the next change. A line that the handshake drives
  // is the driver's: it refuses the request.
  if (settings.dtr && (settings.hwFlow & hfControlDTR) == 0) RaiseModemLine(driver, device, path, SETDTR, "DTR");
  if (settings.rts && (settings.hwFlow & hfControlRTS) == 0) RaiseModemLine(driver, device, path, SETRTS, "RTS");
}

}  // namespace port
