/*
 * Judges each delivery and tells the owner to stay, to reopen at another rate or to stop. On
 * kSwitch, Rate() already gives the new rate; Switched must follow, so that the reader starts
 * empty there.
 */
#include "app/listening/RateSearch.h"

#include <utility>

namespace listening {

TRateSearch::TRateSearch(std::vector<int> rates, std::int64_t startMs) : rates_(std::move(rates)), startMs_(startMs) {}

void TRateSearch::Switched(std::int64_t nowMs) {
  fresh_.Switched(Rate(), nowMs);
  reader_ = {};
}

TSearchStep TRateSearch::Deliver(std::int64_t nowMs, const std::uint8_t* bytes, std::size_t count) {
  if (!fresh_.Deliver(nowMs, count)) {
    // A refused delivery also drops what was read before it, so a proof never spans the gap.
    reader_ = {};
    return TSearchStep::kListening;
  }
  const std::size_t read = reader_.Feed(bytes, count);
  switch (reader_.Verdict()) {
    case sentences::TRateVerdict::kListening:
      return TSearchStep::kListening;
    case sentences::TRateVerdict::kProven:
      afterProof_ = count - read;
      return TSearchStep::kProven;
    case sentences::TRateVerdict::kWrongRate:
      break;
  }
  if (++index_ < rates_.size()) return TSearchStep::kSwitch;
  // The time is checked only when a round ends: if it ends after 9.9 s, another round begins.
  if (nowMs - startMs_ >= kGiveUpAfter.count()) {
    --index_;  // the rate listened at last
    return TSearchStep::kNoNmea;
  }
  index_ = 0;
  return TSearchStep::kSwitch;
}

}  // namespace listening
