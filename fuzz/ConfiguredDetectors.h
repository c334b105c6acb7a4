#pragma once
// Detectors built from the input's first bytes, then the steps of
// FuzzSteps.h through them: every start and end condition, wildcards and
// escapes, letter case, IncludeStrings on and off, packet sizes and
// time-outs. Settings a detector refuses leave it disabled.
//
// Header: a byte whose low two bits give one to four detectors, then for
// each: a flags byte (bit 0 any data as start, bit 1 end string, bit 2
// packet size, bit 3 ignore case, bit 4 include strings, bit 5 auto-enable),
// the start string (a length byte, its low three bits, and the bytes), the
// end string likewise, the packet size and the time-out in ticks (a byte
// each).
//
// Checked after every step: every packet is bytes of the stream, one that
// includes a start string begins with a match of it, and the manager's
// buffer stays within its capacity.
#include <cstddef>
#include <cstdint>

inline constexpr std::uint8_t kConfiguredMark = 0xFD;

int FuzzConfiguredDetectors(const std::uint8_t* data, std::size_t size);
