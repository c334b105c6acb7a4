/*
 * Weighs the bytes read since a rate switch against what the line could carry in that time.
 */
#include "app/listening/FreshBytes.h"

namespace listening {

namespace {

constexpr std::int64_t kBitsPerByte = 10;  // 8N1

}  // namespace

void TFreshBytes::Switched(int rate, std::int64_t nowMs) {
  rate_ = rate;
  switchMs_ = nowMs;
  counted_ = 0;
}

std::int64_t TFreshBytes::LineBytes(std::int64_t ms) const {
  return ms <= 0 ? 0 : ms * rate_ / (kBitsPerByte * 1000);
}

bool TFreshBytes::Deliver(std::int64_t nowMs, std::size_t count) {
  const std::int64_t since = nowMs - switchMs_;
  counted_ += static_cast<std::int64_t>(count);
  // At 4800 baud, 60 bytes 100 ms after the switch exceed the 48 allowed, so counted_ falls back
  // to 48.
  if (counted_ > LineBytes(since + kStampSlackMs)) {
    counted_ = LineBytes(since);
    return false;
  }
  return since >= kSettleMs;
}

}  // namespace listening
