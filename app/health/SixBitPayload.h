#pragma once
// Reading an AIS payload's bits: six-bit characters, most significant bit
// first. Shared by the sentence reader and the position decoder.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace health {

// The character's six-bit value ('0'..'W', '`'..'w'), or -1.
int SixBit(char c);

// The payload's bits less the fill bits that pad its last character.
std::size_t PayloadBitCount(std::string_view payload, int fillBits);

// Bits from..from+count-1 (count up to 32); the payload holds them and its
// characters are valid.
std::uint32_t PayloadBits(std::string_view payload, std::size_t from, std::size_t count);
// The same bits read as a two's-complement signed number.
std::int32_t SignedPayloadBits(std::string_view payload, std::size_t from, std::size_t count);

}  // namespace health
