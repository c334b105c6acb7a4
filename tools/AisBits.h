#pragma once
// An AIS message's bits, most significant first, and their six-bit armour as
// !AIVDM lines carry them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class AisBits {
public:
  // The low width bits of value; a negative value goes in as two's
  // complement.
  void Add(std::int64_t value, int width);
  // Text in six-bit characters, upper case, padded with '@' to chars.
  void AddText(std::string_view text, int chars);

  std::size_t Size() const { return bits_.size(); }
  // Six-bit armour, the last character padded with zero bits.
  std::string Armoured() const;
  // Zero bits padding the last character (0 to 5).
  int FillBits() const { return static_cast<int>((6 - bits_.size() % 6) % 6); }
  const std::vector<bool>& Bits() const { return bits_; }

private:
  std::vector<bool> bits_;
};

// Six-bit armour of a bit string (most significant bit first, padded with
// zero bits to a multiple of six).
std::string ArmourBits(const std::vector<bool>& bits);

}  // namespace sim
