/*
 * Decides whether one line is a whole sentence by narrowing it step by step. ReadLine refuses
 * unprintable characters, steps over a tag block, takes the address and then checks the sum; a
 * failed step returns a default TLine, which is no sentence. The same checksum test serves the tag
 * block and the sentence.
 */
#include "app/sentences/Sentence.h"

#include <optional>

namespace sentences {

namespace {

constexpr std::size_t kStandardAddress = 5;

bool Printable(char c) { return c >= 0x20 && c <= 0x7E; }
bool Alphanumeric(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

std::optional<unsigned> HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return std::nullopt;
}

// text is "body*hh" exactly, with a good checksum over body.
bool ChecksumHolds(std::string_view text) {
  // Three characters are the least, an empty body with its star and two digits. For body "AB" the
  // sum is 0x41 ^ 0x42 = 0x03, so "AB*03" holds.
  if (text.size() < 3 || text[text.size() - 3] != '*') return false;
  const auto high = HexDigit(text[text.size() - 2]);
  const auto low = HexDigit(text[text.size() - 1]);
  if (!high || !low) return false;
  const std::string_view body = text.substr(0, text.size() - 3);
  if (body.find('*') != std::string_view::npos) return false;
  return Checksum(body) == ((*high << 4) | *low);
}

// The tag block's length, backslashes included: 0 for none, nothing for a
// broken one.
std::optional<std::size_t> TagBlockLength(std::string_view line) {
  if (line.empty() || line[0] != '\\') return 0;
  const std::size_t close = line.find('\\', 1);
  // In "\c:1*68\" the closing backslash is at 7, so the six characters between are checked and the
  // length is 8.
  if (close == std::string_view::npos || !ChecksumHolds(line.substr(1, close - 1))) return std::nullopt;
  return close + 1;
}

}  // namespace

std::size_t NoiseBefore(std::string_view line) {
  if (line.empty() || line[0] == '$' || line[0] == '!' || line[0] == '\\') return 0;
  const std::size_t lead = line.find_last_of("$!");
  return lead == std::string_view::npos ? 0 : lead;
}

unsigned char Checksum(std::string_view text) {
  unsigned char sum = 0;
  for (char c : text) sum = static_cast<unsigned char>(sum ^ static_cast<unsigned char>(c));
  return sum;
}

TLine ReadLine(std::string_view line) {
  for (char c : line)
    if (!Printable(c)) return {};
  const auto tag = TagBlockLength(line);
  if (!tag) return {};
  const std::string_view sentence = line.substr(*tag);
  if (sentence.empty() || (sentence[0] != '$' && sentence[0] != '!')) return {};

  std::size_t addressEnd = 1;
  while (addressEnd < sentence.size() && Alphanumeric(sentence[addressEnd])) ++addressEnd;
  const std::string_view address = sentence.substr(1, addressEnd - 1);
  const bool proprietary = !address.empty() && address[0] == 'P';
  // A lone P is refused, as a proprietary address needs at least one character after it.
  if (proprietary ? address.size() < 2 : address.size() != kStandardAddress) return {};
  // A standard address is followed by its fields or by the checksum.
  const char afterAddress = addressEnd < sentence.size() ? sentence[addressEnd] : '\0';
  if (!proprietary && afterAddress != ',' && afterAddress != '*') return {};
  if (!ChecksumHolds(sentence.substr(1))) return {};

  // The 2 stands for the CR LF already taken off: 80 characters fit, 81 are overlong.
  const bool fits = sentence.size() + 2 <= kLongestSentence;
  return {fits ? TLineKind::kSentence : TLineKind::kOverlong, std::string(sentence.substr(0, addressEnd))};
}

}  // namespace sentences
