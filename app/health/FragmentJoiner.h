#pragma once
// Joins multi-part AIS messages by sequence id and channel, in order. At
// most one open message per sequence id and channel, so memory is bounded.
// A fragment out of place, a missing one, or a new message on a sequence id
// still open makes a message incomplete; each such message counts once. A
// fragment identical to the one just taken in its slot is a repeat (two
// inputs of a multiplexer fed by the same receiver), not a new fragment.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/health/AisSentence.h"

namespace health {

// The fragments of one message come back to back; one still open after this
// long lost its next part.
inline constexpr std::int64_t kLongestBetweenFragmentsMs = 2000;
// A multiplexer passes both copies of a sentence within moments; a station
// sends the same report again only after its interval (2 s at the
// fastest, minutes for a static one), which is no repeat.
inline constexpr std::int64_t kLongestBetweenRepeatsMs = 1000;

struct TJoinedMessage {
  std::string payload;
  int fillBits = 0;
  int fragments = 1;
};

class TFragmentJoiner {
public:
  // True when this sentence repeats the one just taken in its slot, within
  // kLongestBetweenRepeatsMs; it is then taken no further. Otherwise it is
  // remembered, and Add takes it.
  bool Repeats(const TAisSentence& sentence, std::int64_t atMs);
  // The whole message when this sentence completes one.
  std::optional<TJoinedMessage> Add(const TAisSentence& sentence, std::int64_t atMs);
  std::uint64_t Incomplete() const { return incomplete_; }
  // Messages open for longer than kLongestBetweenFragmentsMs at nowMs.
  std::uint64_t Stale(std::int64_t nowMs) const;
  std::size_t Open() const;

  static constexpr std::size_t kSlots = 11 * 3;  // sequence ids and none × channels (A, B, other or none)

private:
  enum class TState { kClosed, kOpen, kSkipping };
  struct TSlot {
    TState state = TState::kClosed;
    int fragments = 0;
    int last = 0;  // the number of the last fragment taken
    std::int64_t startedMs = 0;
    std::string payload;
  };
  std::array<TSlot, kSlots> slots_;
  std::array<std::string, kSlots> lastTaken_;  // each slot's last fragment, as Repeats compares it
  std::array<std::int64_t, kSlots> lastTakenMs_{};
  std::uint64_t incomplete_ = 0;
};

}  // namespace health
