#include "app/health/MinuteFigures.h"

#include <algorithm>

#include "app/health/HealthFigures.h"

namespace health {

namespace {

std::int64_t MinuteOf(std::int64_t atMs) { return std::max<std::int64_t>(atMs, 0) / kMinuteMs; }

void Grow(std::deque<TMinute>& minutes, std::int64_t& first, std::int64_t upTo) {
  // A jump past a whole day (a recording's clock set wrong) leaves a day of
  // silent minutes, without walking through every minute between.
  if (upTo - (first + static_cast<std::int64_t>(minutes.size())) >= static_cast<std::int64_t>(kMostMinutes)) {
    minutes.assign(kMostMinutes, TMinute{});
    first = upTo - static_cast<std::int64_t>(kMostMinutes) + 1;
    return;
  }
  while (first + static_cast<std::int64_t>(minutes.size()) <= upTo) {
    minutes.emplace_back();
    if (minutes.size() > kMostMinutes) {
      minutes.pop_front();
      ++first;
    }
  }
}

}  // namespace

TMinute& TMinuteCounter::At(std::int64_t atMs) {
  const std::int64_t minute = MinuteOf(atMs);
  if (first_ + static_cast<std::int64_t>(minutes_.size()) <= minute) {
    shipsThisMinute_.clear();
    Grow(minutes_, first_, minute);
  }
  return minutes_.back();
}

void TMinuteCounter::Message(std::int64_t atMs) { ++At(atMs).messages; }

void TMinuteCounter::Ship(std::uint32_t mmsi, std::int64_t atMs) {
  TMinute& minute = At(atMs);
  // Bounded as the whole listening's counts are.
  if (shipsThisMinute_.size() < kMostDistinct && shipsThisMinute_.insert(mmsi).second) ++minute.ships;
}

void TMinuteCounter::BadChecksum(std::int64_t atMs) { ++At(atMs).badChecksums; }

void TMinuteCounter::ClassAReach(double distanceNm, std::int64_t atMs) {
  std::optional<double>& farthest = At(atMs).farthestClassANm;
  if (!farthest || distanceNm > *farthest) farthest = distanceNm;
}

std::deque<TMinute> TMinuteCounter::Minutes(std::int64_t nowMs) const {
  std::deque<TMinute> minutes = minutes_;
  std::int64_t first = first_;
  // A minute begins the moment it is reached: nowMs at 60000 starts the second.
  Grow(minutes, first, MinuteOf(nowMs - 1));
  return minutes;
}

std::int64_t TMinuteCounter::FirstMinute(std::int64_t nowMs) const {
  return std::max<std::int64_t>(first_, MinuteOf(nowMs - 1) - static_cast<std::int64_t>(kMostMinutes) + 1);
}

}  // namespace health
