/*
 * Gives each line of a recording a time counted from the recording's first one. The whole
 * recording goes through TRecordingTimeFinder first, because one tag block time anywhere makes tag
 * blocks the source for all of it; TRecordingClock is then built with that choice and fed the
 * lines in order. Both use the same two line readers, so a line that decided the source can also
 * be read by the clock.
 */
#include "app/health/RecordingClock.h"

#include <algorithm>
#include <charconv>

namespace health {

namespace {

constexpr std::int64_t kDayMs = 24 * 60 * 60 * 1000;
// Seconds since 1970 stay below this until the year 5138; milliseconds
// are above it from 1973 on.
constexpr std::int64_t kLargestSeconds = 100'000'000'000;

// Digits only, to the end of the text: an empty text, a sign or a trailing character gives
// nothing.
std::optional<std::int64_t> Whole(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// A tag block that never closes leaves an empty line, in which no sentence is found.
std::string_view WithoutTagBlock(std::string_view line) {
  if (line.empty() || line[0] != '\\') return line;
  const std::size_t close = line.find('\\', 1);
  return close == std::string_view::npos ? std::string_view() : line.substr(close + 1);
}

}  // namespace

std::optional<std::int64_t> TagBlockTimeMs(std::string_view line) {
  if (line.empty() || line[0] != '\\') return std::nullopt;
  const std::size_t close = line.find('\\', 1);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view block = line.substr(1, close - 1);
  block = block.substr(0, block.rfind('*'));  // its checksum
  // A field without a following comma ends at the block's size, which puts `from` past it and ends
  // the loop.
  for (std::size_t from = 0; from <= block.size();) {
    const std::size_t comma = std::min(block.find(',', from), block.size());
    const std::string_view field = block.substr(from, comma - from);
    if (field.substr(0, 2) == "c:") {
      const auto value = Whole(field.substr(2));
      // The first "c:" field decides; when it cannot be read, no later one is tried.
      if (!value) return std::nullopt;
      return *value < kLargestSeconds ? *value * 1000 : *value;
    }
    from = comma + 1;
  }
  return std::nullopt;
}

std::optional<std::int64_t> GpsTimeOfDayMs(std::string_view line) {
  const std::string_view sentence = WithoutTagBlock(line);
  if (sentence.size() < 7 || sentence[0] != '$' || (sentence.substr(3, 4) != "RMC," && sentence.substr(3, 4) != "GGA,"))
    return std::nullopt;
  const std::string_view rest = sentence.substr(7);
  // Whichever comes first ends the time. A missing one is npos, the largest value, so the minimum
  // passes it over.
  const std::string_view time = rest.substr(0, std::min(rest.find(','), rest.find('*')));
  if (time.size() < 6) return std::nullopt;
  const auto hours = Whole(time.substr(0, 2));
  const auto minutes = Whole(time.substr(2, 2));
  const auto seconds = Whole(time.substr(4, 2));
  // Second 60 is let through for leap seconds.
  if (!hours || !minutes || !seconds || *hours > 23 || *minutes > 59 || *seconds > 60) return std::nullopt;
  std::int64_t ms = ((*hours * 60 + *minutes) * 60 + *seconds) * 1000;
  if (time.size() > 6) {
    if (time[6] != '.') return std::nullopt;
    std::string_view fraction = time.substr(7);
    // All the digits must be valid, although only the first three count.
    if (fraction.empty() || !Whole(fraction)) return std::nullopt;
    fraction = fraction.substr(0, 3);
    std::int64_t thousandths = *Whole(fraction);
    // Pads to thousandths: ".5" reads as 5 and becomes 500, ".25" becomes 250.
    for (std::size_t digits = fraction.size(); digits < 3; ++digits) thousandths *= 10;
    ms += thousandths;
  }
  return ms;
}

void TRecordingTimeFinder::Line(std::string_view line) {
  if (!tagBlocks_ && TagBlockTimeMs(line)) tagBlocks_ = true;
  if (!gpsTimes_ && GpsTimeOfDayMs(line)) gpsTimes_ = true;
}

TRecordingTime TRecordingTimeFinder::Time() const {
  return tagBlocks_ ? TRecordingTime::kTagBlocks : gpsTimes_ ? TRecordingTime::kGpsTimes : TRecordingTime::kNone;
}

std::int64_t TRecordingClock::At(std::string_view line) {
  std::optional<std::int64_t> raw;
  if (time_ == TRecordingTime::kTagBlocks) raw = TagBlockTimeMs(line);
  if (time_ == TRecordingTime::kGpsTimes) raw = GpsTimeOfDayMs(line);
  if (!raw) return nowMs_;
  if (time_ == TRecordingTime::kGpsTimes) {
    // From 23:59:59 (86399000) to 00:00:01 (1000), 1000 + 43200000 is still below the last time,
    // so a day is added and the step is 2 s. A small step back passes no midnight.
    if (first_ && *raw + kDayMs / 2 < lastRaw_) ++days_;
    // Kept without the added days, since the next comparison is between times of day.
    lastRaw_ = *raw;
    *raw += days_ * kDayMs;
  }
  if (!first_) first_ = *raw;
  // A time earlier than the last one holds the clock where it was.
  nowMs_ = std::max(nowMs_, *raw - *first_);
  return nowMs_;
}

}  // namespace health
