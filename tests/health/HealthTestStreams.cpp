#include "tests/health/HealthTestStreams.h"

#include <cstdio>

#include "app/sentences/Sentence.h"

namespace health {

std::string WithChecksum(std::string_view body) {
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02X", sentences::Checksum(body.substr(1)));
  return std::string(body) + "*" + hex + "\r\n";
}

namespace {

// Writes value's count low bits at from, most significant first.
void PutBits(std::string& bits, std::size_t from, std::uint32_t value, int count) {
  for (int bit = count - 1; bit >= 0; --bit) bits[from++] = ((value >> bit) & 1u) ? '1' : '0';
}

}  // namespace

std::string PositionReport(int type, std::uint32_t mmsi, std::int32_t longitude, std::int32_t latitude,
                           int second) {
  // 168 bits: type (6), repeat (2), MMSI (30); a class A's longitude at bit
  // 61, a class B's at 57, latitude after it, the second 48 bits on; the
  // rest zero.
  std::string bits(168, '0');
  PutBits(bits, 0, static_cast<std::uint32_t>(type), 6);
  PutBits(bits, 8, mmsi, 30);
  const std::size_t longitudeAt = type == 18 || type == 19 ? 57 : 61;
  PutBits(bits, longitudeAt, static_cast<std::uint32_t>(longitude), 28);
  PutBits(bits, longitudeAt + 28, static_cast<std::uint32_t>(latitude), 27);
  PutBits(bits, longitudeAt + 76, static_cast<std::uint32_t>(second), 6);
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
