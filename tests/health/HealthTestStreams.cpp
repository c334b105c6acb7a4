#include "tests/health/HealthTestStreams.h"

#include <cstdio>

#include "app/sentences/Sentence.h"

namespace health {

std::string WithChecksum(std::string_view body) {
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02X", sentences::Checksum(body.substr(1)));
  return std::string(body) + "*" + hex + "\r\n";
}

std::string PositionReport(int type, std::uint32_t mmsi) {
  // 168 bits: type (6), repeat (2), MMSI (30), the rest zero.
  std::string bits;
  for (int bit = 5; bit >= 0; --bit) bits += ((type >> bit) & 1) ? '1' : '0';
  bits += "00";
  for (int bit = 29; bit >= 0; --bit) bits += ((mmsi >> bit) & 1u) ? '1' : '0';
  bits.resize(168, '0');
  std::string payload;
  for (std::size_t at = 0; at < bits.size(); at += 6) {
    const int value = std::stoi(bits.substr(at, 6), nullptr, 2);
    payload += static_cast<char>(value < 40 ? value + 48 : value + 56);
  }
  return payload;
}

std::string Vdm(const std::string& payload, std::string_view channel) {
  return WithChecksum("!AIVDM,1,1,," + std::string(channel) + "," + payload + ",0");
}

void Feed(THealthCounter& counter, std::string_view text, std::int64_t atMs) {
  counter.Feed(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), atMs);
}

}  // namespace health
