#include "port/Backend.h"
#include "port/SerialException.h"

namespace port {

struct TSerialDevice::TImpl {};

TSerialDevice::TSerialDevice(std::string path, const TLineSettings&, TComDispatcher&) {
  throw EOpenFailed(path + ": serial devices are not supported yet");
}

TSerialDevice::~TSerialDevice() = default;

bool ProbeDevice(const std::string&) { return false; }

}  // namespace port
