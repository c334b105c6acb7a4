#pragma once
// Time on the simulated line, counted in ticks of the reading UART's sample
// clock: 16 samples per bit at 4800 baud, 76800 ticks per second. A bit at
// 38400 baud lasts 2 ticks.
#include <chrono>
#include <cstdint>

namespace sim {

inline constexpr int kReadRate = 4800;
inline constexpr int kSamplesPerBit = 16;
inline constexpr std::int64_t kTicksPerSecond = std::int64_t{kReadRate} * kSamplesPerBit;

constexpr int BitTicks(int rate) { return static_cast<int>(kTicksPerSecond / rate); }

constexpr std::int64_t MillisecondsToTicks(std::int64_t ms) { return ms * kTicksPerSecond / 1000; }

// Whole seconds apart, so that a line scheduled a year ahead does not overflow.
constexpr std::chrono::nanoseconds TicksToDuration(std::int64_t ticks) {
  return std::chrono::seconds(ticks / kTicksPerSecond) +
         std::chrono::nanoseconds(ticks % kTicksPerSecond * 1'000'000'000 / kTicksPerSecond);
}

constexpr std::int64_t DurationToTicks(std::chrono::nanoseconds d) {
  return d.count() * kTicksPerSecond / 1'000'000'000;
}

}  // namespace sim
