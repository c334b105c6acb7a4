#include "app/health/AisSentence.h"

#include <array>

namespace health {

namespace {

constexpr std::size_t kAisFields = 7;  // address, count, number, sequence id, channel, payload, fill bits

// Six-bit ASCII: '0'..'W' and '`'..'w'; -1 for any other character.
constexpr std::array<signed char, 256> SixBitTable() {
  std::array<signed char, 256> table{};
  for (auto& value : table) value = -1;
  for (int c = '0'; c <= 'W'; ++c) table[static_cast<std::size_t>(c)] = static_cast<signed char>(c - '0');
  for (int c = '`'; c <= 'w'; ++c) table[static_cast<std::size_t>(c)] = static_cast<signed char>(c - '0' - 8);
  return table;
}
constexpr std::array<signed char, 256> kSixBit = SixBitTable();

int SixBit(char c) { return kSixBit[static_cast<unsigned char>(c)]; }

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

// bits from..from+count-1 of the payload, most significant first; the
// payload holds them.
std::uint32_t Bits(std::string_view payload, std::size_t from, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t bit = from; bit < from + count; ++bit) {
    const int sixBits = SixBit(payload[bit / 6]);
    value = (value << 1) | ((static_cast<unsigned>(sixBits) >> (5 - bit % 6)) & 1u);
  }
  return value;
}

// A two's-complement field of count bits.
std::int32_t SignedBits(std::string_view payload, std::size_t from, std::size_t count) {
  const std::uint32_t value = Bits(payload, from, count);
  const std::uint32_t sign = 1u << (count - 1);
  return static_cast<std::int32_t>(value ^ sign) - static_cast<std::int32_t>(sign);
}

// Where a position report keeps its longitude (28 bits, then latitude, 27)
// and its time stamp's second (6 bits).
struct TPositionLayout {
  std::size_t longitude;
  std::size_t second;
};

std::optional<TPositionLayout> PositionLayout(int type) {
  switch (type) {
    case 1: case 2: case 3: return TPositionLayout{61, 137};
    case 18: case 19: return TPositionLayout{57, 133};
    default: return std::nullopt;
  }
}

// In 1/10000 minute: 180 and 90 degrees are the largest; 181 and 91 say
// "not available", and so does a second of 60 to 63.
constexpr std::int32_t kLargestLongitude = 180 * 600000;
constexpr std::int32_t kLargestLatitude = 90 * 600000;
constexpr std::uint32_t kSecondsInMinute = 60;

bool PositionValid(std::string_view payload, const TPositionLayout& layout) {
  const std::int32_t longitude = SignedBits(payload, layout.longitude, 28);
  const std::int32_t latitude = SignedBits(payload, layout.longitude + 28, 27);
  const std::uint32_t second = Bits(payload, layout.second, 6);
  return longitude >= -kLargestLongitude && longitude <= kLargestLongitude && latitude >= -kLargestLatitude &&
         latitude <= kLargestLatitude && second < kSecondsInMinute;
}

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
  const std::size_t sent = payload.size() * 6;
  const std::size_t fill = static_cast<std::size_t>(fillBits);
  const std::size_t bits = sent >= fill ? sent - fill : 0;
  if (bits >= 6) message.type = static_cast<int>(Bits(payload, 0, 6));
  if (bits >= 38) message.mmsi = Bits(payload, 8, 30);
  if (const auto layout = PositionLayout(message.type); layout && bits >= layout->second + 6)
    message.positionValid = PositionValid(payload, *layout);
  return message;
}

}  // namespace health
