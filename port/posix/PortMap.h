#pragma once
// Which device a COM number means on this system: a fixed default table, or
// the user's own list in DOZEDODUR_PORTS ("COM1=/dev/ttyUSB0,COM2=...").
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

namespace port {

using TPortMap = std::map<std::uint16_t, std::string>;

inline constexpr std::uint16_t kMaxMappedPort = 50;
inline constexpr const char* kPortMapVariable = "DOZEDODUR_PORTS";

// COM1-4 /dev/ttyS0-3, COM5 /dev/ttyAMA0, COM6-21 /dev/ttyUSB0-15,
// COM22-37 /dev/ttyACM0-15; COM38-50 unmapped.
const TPortMap& DefaultPortMap();

// Reads "COMn=path" entries separated by commas. Malformed entries are
// described on errors and left out.
TPortMap ParsePortMap(std::string_view text, std::ostream& errors);

}  // namespace port
