#pragma once
// NMEA 0183 framing: the XOR checksum and a whole line from its body.
#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

// XOR of every character of body (what stands between the lead character
// and the '*').
std::uint8_t NmeaChecksum(std::string_view body);

// lead + body + '*' + two upper-case hex digits + CR LF.
std::string NmeaLine(char lead, std::string_view body);

}  // namespace sim
