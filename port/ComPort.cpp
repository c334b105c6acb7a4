/*
 * Binds the port component to a real serial device and answers questions about port numbers.
 * Opening turns the number into a device path, checks the line settings, and only then constructs
 * the TSerialDevice that works with the dispatcher. That object exists exactly as long as the
 * device is held: closing just destroys it.
 */
#include "port/ComPort.h"

#include "port/Backend.h"
#include "port/SerialException.h"

namespace port {

namespace {

// Settings a serial line cannot have, whatever the system.
void CheckLineSettings(const TCustomComPort& p, const std::string& device) {
  // Throws, so the first bad setting ends the checks and is the one reported.
  auto fail = [&](const std::string& why) { throw ESetupFailed(device + ": " + why); };
  if (p.Baud() <= 0) fail("invalid baud rate " + std::to_string(p.Baud()));
  if (p.DataBits() < 5 || p.DataBits() > 8) fail("invalid number of data bits " + std::to_string(p.DataBits()));
  if (p.StopBits() == sbOne5StopBits && p.DataBits() != 5) fail("1.5 stop bits need 5 data bits");
}

}  // namespace

TComPort::TComPort(TComponent* owner) : TCustomComPort(owner) {}

TComPort::~TComPort() {
  BeginDestroy();
  SetOpen(false);
}

void TComPort::OpenDevice(TComDispatcher& dispatcher) {
  const std::string path = PortDeviceName(ComNumber());
  if (path.empty()) throw EBadId(PortDisplayName(ComNumber()) + ": no device is mapped to this port number");
  CheckLineSettings(*this, path);
  const TLineSettings settings{Baud(), DataBits(), Parity(), StopBits(), HWFlowOptions(), SWFlowOptions(),
                               DTR(),  RTS(),      InSize(), OutSize()};
  // If construction throws, device_ stays empty and SetOpen discards the dispatcher it had
  // prepared.
  device_ = std::make_unique<TSerialDevice>(path, settings, dispatcher);
}

void TComPort::CloseDevice() noexcept { device_.reset(); }

bool PortExists(std::uint16_t number) {
  // Zero means no port chosen, so it is answered without a lookup or a probe.
  if (number == 0) return false;
  const std::string path = DeviceNameFor(number);
  return !path.empty() && ProbeDevice(path);
}

std::string PortDisplayName(std::uint16_t number) { return "COM" + std::to_string(number); }

std::string PortDeviceName(std::uint16_t number) { return number == 0 ? std::string() : DeviceNameFor(number); }

}  // namespace port
