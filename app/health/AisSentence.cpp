#include "app/health/AisSentence.h"

#include <array>

#include "app/health/AisPosition.h"
#include "app/health/SixBitPayload.h"

namespace health {

namespace {

constexpr std::size_t kAisFields = 7;  // address, count, number, sequence id, channel, payload, fill bits

// A single digit from low to high, or nothing.
std::optional<int> Digit(std::string_view field, int low, int high) {
  if (field.size() != 1 || field[0] < '0' || field[0] > '9') return std::nullopt;
  const int value = field[0] - '0';
  if (value < low || value > high) return std::nullopt;
  return value;
}

// Some receivers mark long-range reception as C or D: any letter or digit
// is a channel.
std::optional<char> Channel(std::string_view field) {
  if (field.empty()) return '\0';
  if (field.size() != 1) return std::nullopt;
  const char c = field[0];
  switch (c) {
    case 'A': case '1': return 'A';
    case 'B': case '2': return 'B';
    default: break;
  }
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  return std::nullopt;
}

// Where a position report keeps its time stamp's second (6 bits, after the
// position).
std::optional<std::size_t> SecondBit(int type) {
  switch (type) {
    case 1: case 2: case 3: return 137;
    case 18: case 19: return 133;
    default: return std::nullopt;
  }
}

// "Not available" is a second of 60 to 63.
constexpr std::uint32_t kSecondsInMinute = 60;

}  // namespace

bool IsAisType(std::string_view type) {
  return type.size() == 6 && type[0] == '!' && (type.substr(3) == "VDM" || type.substr(3) == "VDO");
}

std::optional<TAisSentence> ReadAisSentence(std::string_view sentence) {
  std::array<std::string_view, kAisFields> fields;
  std::size_t field = 0;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = sentence.find(',', from);
    if (field == kAisFields) return std::nullopt;  // too many fields
    fields[field++] = sentence.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  if (field != kAisFields || !IsAisType(fields[0])) return std::nullopt;

  TAisSentence ais;
  ais.ownShip = fields[0].substr(3) == "VDO";
  const auto fragments = Digit(fields[1], 1, 9);
  if (!fragments) return std::nullopt;
  const auto number = Digit(fields[2], 1, *fragments);
  if (!number) return std::nullopt;
  // A multi-part message needs its sequence id to be joined; a single-part
  // one may carry one too, as some receivers write it.
  if (!fields[3].empty()) {
    if (!Digit(fields[3], 0, 9)) return std::nullopt;
    ais.sequenceId = fields[3][0];
  } else if (*fragments > 1) {
    return std::nullopt;
  }
  const auto channel = Channel(fields[4]);
  if (!channel) return std::nullopt;
  if (fields[5].empty()) return std::nullopt;
  for (char c : fields[5])
    if (SixBit(c) < 0) return std::nullopt;
  const auto fillBits = Digit(fields[6], 0, 5);
  if (!fillBits) return std::nullopt;

  ais.fragments = *fragments;
  ais.number = *number;
  ais.channel = *channel;
  ais.payload = fields[5];
  ais.fillBits = *fillBits;
  return ais;
}

TAisMessage DecodeAisMessage(std::string_view payload, int fillBits) {
  TAisMessage message;
  const std::size_t bits = PayloadBitCount(payload, fillBits);
  if (bits >= 6) message.type = static_cast<int>(PayloadBits(payload, 0, 6));
  if (bits >= 38) message.mmsi = PayloadBits(payload, 8, 30);
  // A position in range, not "not available", with its second.
  if (const auto second = SecondBit(message.type); second && bits >= *second + 6)
    message.positionValid = DecodeAisPosition(payload, fillBits) && PayloadBits(payload, *second, 6) < kSecondsInMinute;
  return message;
}

}  // namespace health
