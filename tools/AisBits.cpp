/*
 * Packs integers and text into one growing bit string, then prints it six bits a character; the
 * order of the Add calls is the order of the fields.
 */
#include "AisBits.h"

namespace sim {

void AisBits::Add(std::int64_t value, int width) {
  const auto raw = static_cast<std::uint64_t>(value);
  // Bits above width are dropped without notice: 5 in 2 bits goes in as 01.
  for (int i = width - 1; i >= 0; --i) bits_.push_back(((raw >> i) & 1U) != 0);
}

void AisBits::AddText(std::string_view text, int chars) {
  for (int i = 0; i < chars; ++i) {
    char c = i < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i)] : '@';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // '@' to '_' are 0 to 31, ' ' to '?' are 32 to 63; anything else reads '?'.
    const int value = c >= '@' && c <= '_' ? c - '@' : c >= ' ' && c <= '?' ? c : '?';
    Add(value, 6);
  }
}

std::string AisBits::Armoured() const { return ArmourBits(bits_); }

std::string ArmourBits(const std::vector<bool>& bits) {
  std::string text;
  for (std::size_t i = 0; i < bits.size(); i += 6) {
    int value = 0;
    // Places past the end count as zero: a lone 1 bit becomes 100000, or 32, and prints as 'P'.
    for (std::size_t j = i; j < i + 6; ++j) value = (value << 1) | (j < bits.size() && bits[j] ? 1 : 0);
    // Values 0-39 map to '0'-'W', 40-63 to '`'-'w'.
    text += static_cast<char>(value + (value < 40 ? 48 : 56));
  }
  return text;
}

}  // namespace sim
