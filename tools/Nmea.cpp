/*
 * Frames a body as a sentence, taking the checksum from the body before any framing is added.
 */
#include "Nmea.h"

namespace sim {

std::uint8_t NmeaChecksum(std::string_view body) {
  std::uint8_t sum = 0;
  for (char c : body) sum = static_cast<std::uint8_t>(sum ^ static_cast<std::uint8_t>(c));
  return sum;
}

std::string NmeaLine(char lead, std::string_view body) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::uint8_t sum = NmeaChecksum(body);
  std::string line;
  line.reserve(body.size() + 6);
  line += lead;
  line += body;
  line += '*';
  // A sum of 0x0A prints as 0A, its leading zero kept.
  line += kHex[sum >> 4];
  line += kHex[sum & 0x0F];
  line += "\r\n";
  return line;
}

}  // namespace sim
