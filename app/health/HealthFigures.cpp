/*
 * Derives rates and shares from the plain counts when asked, storing nothing; each gives 0 where
 * its divisor would be 0.
 */
#include "app/health/HealthFigures.h"

namespace health {

namespace {

constexpr double kBitsPerByte = 10;  // start bit, eight data bits, stop bit

}  // namespace

double THealthFigures::BytesPerSecond() const {
  return listenedMs > 0 ? static_cast<double>(line.bytes) * 1000.0 / static_cast<double>(listenedMs) : 0.0;
}

double THealthFigures::LineFullness() const {
  // At 38400 baud, 1920 bytes a second are 19200 bits, a fullness of 0.5.
  return baud > 0 ? BytesPerSecond() * kBitsPerByte / baud : 0.0;
}

double THealthFigures::SentencesPerMinute() const {
  return listenedMs > 0 ? static_cast<double>(line.sentences) * 60000.0 / static_cast<double>(listenedMs) : 0.0;
}

double THealthFigures::MessagesPerMinute() const {
  return listenedMs > 0 ? static_cast<double>(ais.wholeMessages) * 60000.0 / static_cast<double>(listenedMs) : 0.0;
}

double THealthFigures::BadChecksumShare() const {
  // With 98 good sentences and 2 damaged ones the share is 2 / 100 = 0.02.
  const std::uint64_t shaped = line.sentences + line.badChecksums;
  return shaped > 0 ? static_cast<double>(line.badChecksums) / static_cast<double>(shaped) : 0.0;
}

double THealthFigures::NoisyShare() const {
  // Noisy lines are not added here, as they are already among the sentences or the overlong lines.
  const std::uint64_t lines = line.sentences + line.badChecksums + line.junkLines + line.overlongLines;
  return lines > 0 ? static_cast<double>(line.noisyLines + line.junkLines) / static_cast<double>(lines) : 0.0;
}

}  // namespace health
