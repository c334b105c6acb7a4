#include "LineAtRate.h"

#include "UartModel.h"

namespace sim {

namespace {

// Bit i of the characters as sent: a low start bit, eight data bits, least
// significant first, a high stop bit; high after the last character.
bool SentLevel(std::string_view sent, std::int64_t bit) {
  const auto character = static_cast<std::size_t>(bit / 10);
  if (character >= sent.size()) return true;
  const auto position = bit % 10;
  if (position == 0) return false;
  if (position == 9) return true;
  return ((static_cast<std::uint8_t>(sent[character]) >> (position - 1)) & 1U) != 0;
}

}  // namespace

std::vector<std::uint8_t> ReadAtRate(std::string_view sent, int sentRate, int readRate) {
  const auto sentBits = static_cast<std::int64_t>(sent.size()) * 10;
  const std::int64_t samplesPerSecond = std::int64_t{readRate} * kSamplesPerBit;
  UartReader reader;
  std::vector<std::uint8_t> read;
  // Sample k falls in bit k * sentRate / samplesPerSecond of what was sent:
  // exact in integers, whatever the two rates.
  for (std::int64_t k = 0;; ++k) {
    const std::int64_t bit = k * sentRate / samplesPerSecond;
    if (bit >= sentBits && reader.Hunting()) return read;
    if (const auto byte = reader.Sample(SentLevel(sent, bit))) read.push_back(*byte);
  }
}

}  // namespace sim
