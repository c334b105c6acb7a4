/*
 * Turns the characters of an AIS payload into bits and numbers. A table built at compile time
 * gives each character its six bits, PayloadBits gathers any run of them across characters, and
 * SignedPayloadBits builds on that.
 */
#include "app/health/SixBitPayload.h"

#include <array>

namespace health {

namespace {

// Six-bit ASCII: '0'..'W' and '`'..'w'; -1 for any other character.
constexpr std::array<signed char, 256> SixBitTable() {
  std::array<signed char, 256> table{};
  for (auto& value : table) value = -1;
  for (int c = '0'; c <= 'W'; ++c) table[static_cast<std::size_t>(c)] = static_cast<signed char>(c - '0');
  // The eight characters between 'W' and '`' are skipped: 'W' is 39 and '`' is 96 - 48 - 8 = 40.
  for (int c = '`'; c <= 'w'; ++c) table[static_cast<std::size_t>(c)] = static_cast<signed char>(c - '0' - 8);
  return table;
}
constexpr std::array<signed char, 256> kSixBit = SixBitTable();

}  // namespace

// A plain char may be negative, which would index outside the table.
int SixBit(char c) { return kSixBit[static_cast<unsigned char>(c)]; }

std::size_t PayloadBitCount(std::string_view payload, int fillBits) {
  const std::size_t sent = payload.size() * 6;
  const std::size_t fill = static_cast<std::size_t>(fillBits);
  // Unsigned subtraction would wrap to a huge count if the fill exceeded the bits sent.
  return sent >= fill ? sent - fill : 0;
}

std::uint32_t PayloadBits(std::string_view payload, std::size_t from, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t bit = from; bit < from + count; ++bit) {
    const int sixBits = SixBit(payload[bit / 6]);
    // Bit 8 is in character 1, shifted right by 5 - 2 = 3.
    value = (value << 1) | ((static_cast<unsigned>(sixBits) >> (5 - bit % 6)) & 1u);
  }
  return value;
}

std::int32_t SignedPayloadBits(std::string_view payload, std::size_t from, std::size_t count) {
  const std::uint32_t raw = PayloadBits(payload, from, count);
  const std::uint32_t sign = 1u << (count - 1);
  // With 4 bits, 15 becomes 15 ^ 8 = 7, less 8 is -1. A count of 0 would make the shift invalid.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(raw ^ sign) - static_cast<std::int64_t>(sign));
}

}  // namespace health
