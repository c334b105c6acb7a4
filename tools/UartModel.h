#pragma once
// The serial line and the UART that reads it at 4800 baud.
//
// Line: idle high (mark); a character is a low start bit, eight data bits,
// least significant first, and a high stop bit, each bitTicks long.
//
// Reader (a 16x oversampling UART at 4800 baud, 8N1): while hunting it takes
// the first low sample as the edge of a start bit; 8 samples later, in the
// middle of that bit, a high level is a false start and it hunts again. It
// then samples the eight data bits and the stop bit each in its middle, 16
// samples apart, and hands over the byte at the stop bit's middle. A low stop
// bit is a framing error: the byte is handed over as read, unmarked, as a
// Linux port in raw mode without PARMRK or INPCK delivers it. A break (all
// bits low, stop bit included) is handed over as 0 and the reader waits for a
// high level before it hunts again; after any other character it hunts from
// the next sample on, so a low stop bit is taken as a new start bit.
#include <cstdint>
#include <optional>

#include "LineTime.h"

namespace sim {

struct Frame {
  std::int64_t start = 0;  // tick of the start bit's falling edge
  int bitTicks = BitTicks(kReadRate);
  std::uint8_t byte = 0;
};

constexpr std::int64_t FrameEnd(const Frame& f) { return f.start + 10 * std::int64_t{f.bitTicks}; }

// The level of f at tick t, for f.start <= t < FrameEnd(f); true is high.
bool FrameLevel(const Frame& f, std::int64_t t);

// Samples after the start edge at which the reader hands over a byte.
inline constexpr int kStopSample = kSamplesPerBit / 2 + 9 * kSamplesPerBit;

class UartReader {
public:
  // Takes the level at the next sample tick; returns the byte completed at
  // this sample, if any.
  std::optional<std::uint8_t> Sample(bool high);

  // True while waiting for a start bit (a high line keeps it so).
  bool Hunting() const { return state_ == State::hunting; }

private:
  enum class State { hunting, receiving, waitingForMark };
  State state_ = State::hunting;
  int samples_ = 0;  // samples since the start edge
  unsigned data_ = 0;
};

}  // namespace sim
