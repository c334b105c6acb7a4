#pragma once
// Which port the console check listens on: one named by its COM number,
// one named by its device path, or the only port found.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/listening/CheckPort.h"

namespace console {

// "COM3" in any letter case gives 3; a text of another form gives nothing.
// Throws std::invalid_argument for a COM number the system cannot give (on
// Linux the port map's 1 to 50, on Windows 1 to 256).
std::optional<std::uint16_t> ComNumberOf(const std::string& text);

// The COM numbers of the port map whose device is there, in order.
std::vector<listening::TCheckPort> FoundPorts();

// Lines for --list: "COM1  /dev/ttyS0", or one JSON object each; a remark
// after a device that is not what its name suggests (PortRemark).
void WritePortList(std::ostream& out, const std::vector<listening::TCheckPort>& ports, bool json);

}  // namespace console
