/*
 * Makes a device path usable as a COM number by putting a map of one entry in the environment:
 * "/dev/ttyUSB0" becomes "COM1=/dev/ttyUSB0". The constructor saves the variable's earlier value
 * and the destructor puts it back, so the object has to live as long as the port is looked up by
 * that number.
 */
#include "app/console/DevicePathPort.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "port/posix/PortMap.h"

namespace console {

namespace {

constexpr std::uint16_t kPathPortNumber = 1;

}  // namespace

// The map is the variable the port layer reads at every lookup; set before
// the port opens, while no other thread reads the environment.
struct TDevicePathPort::TImpl {
  // Empty when the variable was not set; the destructor then unsets it.
  std::optional<std::string> previous;
};

TDevicePathPort::TDevicePathPort(const std::string& path) : impl_(std::make_unique<TImpl>()) {
  if (path.find(',') != std::string::npos)
    throw std::invalid_argument("a device path with a comma cannot be used: " + path);
  if (std::isspace(static_cast<unsigned char>(path.front())) || std::isspace(static_cast<unsigned char>(path.back())))
    throw std::invalid_argument("a device path cannot begin or end with a space: \"" + path + "\"");
  // Copied into a string, as the pointer from getenv may not outlast the setenv below.
  if (const char* value = std::getenv(port::kPortMapVariable)) impl_->previous = value;
  const std::string map = "COM" + std::to_string(kPathPortNumber) + "=" + path;
  if (setenv(port::kPortMapVariable, map.c_str(), 1) != 0)
    throw std::runtime_error(std::string("mapping the device path: ") + std::strerror(errno));
}

TDevicePathPort::~TDevicePathPort() {
  if (impl_->previous)
    setenv(port::kPortMapVariable, impl_->previous->c_str(), 1);
  else
    unsetenv(port::kPortMapVariable);
}

std::uint16_t TDevicePathPort::ComNumber() const { return kPathPortNumber; }

}  // namespace console
