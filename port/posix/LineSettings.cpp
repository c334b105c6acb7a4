#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "port/SerialException.h"
#include "port/posix/Posix.h"

namespace port {

namespace {

std::optional<speed_t> SpeedConstant(int baud) {
  static constexpr std::pair<int, speed_t> kSpeeds[] = {
      {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
      {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
      {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
      {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
      {576000, B576000}, {921600, B921600}, {1000000, B1000000}};
  for (const auto& [rate, constant] : kSpeeds)
    if (rate == baud) return constant;
  return std::nullopt;
}

tcflag_t CharacterSize(int dataBits) {
  switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
  }
}

tcflag_t ParityFlags(TParity parity) {
  switch (parity) {
    case pOdd: return PARENB | PARODD;
    case pEven: return PARENB;
    case pMark: return PARENB | CMSPAR | PARODD;
    case pSpace: return PARENB | CMSPAR;
    default: return 0;
  }
}

// Devices without modem lines (pseudo-terminals among them) refuse the
// request; they are accepted as they are.
void SetModemLine(int fd, const std::string& path, int line, bool raised) {
  if (ioctl(fd, raised ? TIOCMBIS : TIOCMBIC, &line) == 0) return;
  if (errno == ENOTTY || errno == EINVAL || errno == ENOTSUP) return;
  throw ESetupFailed(path + ": setting the modem lines failed: " + SystemReason(errno));
}

}  // namespace

void MakeLineTermios(termios& t, const TLineSettings& settings) {
  // Raw: every byte as the line delivers it, framing and parity errors
  // included, nothing echoed or translated.
  cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  t.c_cflag |= CREAD | CLOCAL | CharacterSize(settings.dataBits) | ParityFlags(settings.parity);
  if (settings.stopBits != sbOneStopBit) t.c_cflag |= CSTOPB;
  if ((settings.hwFlow & (hfOutCTS | hfControlRTS)) != 0) t.c_cflag |= CRTSCTS;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  if (settings.swFlow == swfReceive || settings.swFlow == swfBoth) t.c_iflag |= IXOFF;
  if (settings.swFlow == swfTransmit || settings.swFlow == swfBoth) t.c_iflag |= IXON;
  // With no byte waiting, a read then fails with EAGAIN (the descriptor does
  // not block); it returns 0 only once the device has hung up.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
}

void ApplyLineSettings(int fd, const std::string& path, const TLineSettings& settings) {
  const auto speed = SpeedConstant(settings.baud);
  if (!speed) throw ESetupFailed(path + ": " + std::to_string(settings.baud) + " baud is not supported on this system");
  if ((settings.hwFlow & (hfOutDSR | hfControlDTR)) != 0)
    throw ESetupFailed(path + ": DSR/DTR flow control is not available on this system");

  termios t{};
  if (tcgetattr(fd, &t) != 0) throw ESetupFailed(path + ": reading the line settings failed: " + SystemReason(errno));
  MakeLineTermios(t, settings);
  if (cfsetispeed(&t, *speed) != 0 || cfsetospeed(&t, *speed) != 0 || tcsetattr(fd, TCSANOW, &t) != 0)
    throw ESetupFailed(path + ": applying the line settings failed: " + SystemReason(errno));
  // What came before was read with other settings, or while the port was not
  // open at all (a pseudo-terminal keeps it, a real port does not): dropped.
  // So is what waits to go out: at a device's first opening the driver's
  // default settings echo what comes in until ours apply, and none of it may
  // reach the far end.
  if (tcflush(fd, TCIOFLUSH) != 0)
    throw ESetupFailed(path + ": dropping the bytes queued before the line settings failed: " + SystemReason(errno));

  SetModemLine(fd, path, TIOCM_DTR, settings.dtr);
  SetModemLine(fd, path, TIOCM_RTS, settings.rts);
}

}  // namespace port
