#pragma once
// What a port list says beside a device that is not what its name suggests.
#include <string>

namespace console {

// For a device that is, or leads to, a Raspberry Pi 5's ttyAMA10 (its
// /dev/serial0): that it is the 3-pin debug connector, not the UART on
// header pins 8 and 10. Empty for any other device.
std::string PortRemark(const std::string& devicePath);

}  // namespace console
