/*
 * Models both ends of the line: FrameLevel turns a character into levels over time, and
 * UartReader::Sample rebuilds bytes from levels, one call per sample tick, keeping its state
 * between calls.
 */
#include "UartModel.h"

namespace sim {

bool FrameLevel(const Frame& f, std::int64_t t) {
  // Bit 0 is the start bit, 1 to 8 are data: 0x41 is high in bits 1 and 7.
  const auto bit = (t - f.start) / f.bitTicks;
  if (bit == 0) return false;
  if (bit >= 9) return true;
  return ((f.byte >> (bit - 1)) & 1U) != 0;
}

std::optional<std::uint8_t> UartReader::Sample(bool high) {
  switch (state_) {
    case State::waitingForMark:
      if (high) state_ = State::hunting;
      return std::nullopt;
    case State::hunting:
      if (!high) {
        state_ = State::receiving;
        samples_ = 0;
        data_ = 0;
      }
      return std::nullopt;
    case State::receiving:
      break;
  }
  ++samples_;
  constexpr int kMiddle = kSamplesPerBit / 2;
  if (samples_ == kMiddle) {
    if (high) state_ = State::hunting;  // false start
    return std::nullopt;
  }
  if (samples_ < kStopSample) {
    if ((samples_ - kMiddle) % kSamplesPerBit == 0 && high) {
      // With 16 samples per bit, sample 24 gives bit 0 and sample 136 bit 7.
      data_ |= 1U << ((samples_ - kMiddle) / kSamplesPerBit - 1);
    }
    return std::nullopt;
  }
  const bool isBreak = !high && data_ == 0;
  state_ = isBreak ? State::waitingForMark : State::hunting;
  return static_cast<std::uint8_t>(data_);
}

}  // namespace sim
