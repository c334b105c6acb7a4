#include "app/console/DevicePathPort.h"

#include <stdexcept>

#include "app/console/CheckPort.h"

namespace console {

// The system names every serial port \\.\COMn itself: a path of that form is
// the port of that number, and no other path names a port.
struct TDevicePathPort::TImpl {
  std::uint16_t number = 0;
};

TDevicePathPort::TDevicePathPort(const std::string& path) : impl_(std::make_unique<TImpl>()) {
  const std::string prefix = "\\\\.\\";
  const auto number = path.rfind(prefix, 0) == 0 ? ComNumberOf(path.substr(prefix.size())) : std::nullopt;
  if (!number) throw std::invalid_argument("on Windows a port is named COMn or \\\\.\\COMn, not \"" + path + "\"");
  impl_->number = *number;
}

TDevicePathPort::~TDevicePathPort() = default;

std::uint16_t TDevicePathPort::ComNumber() const { return impl_->number; }

}  // namespace console
