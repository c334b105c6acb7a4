/*
 * Joins the sentences of a multi-part AIS message into one payload and counts the messages that
 * never become whole. Repeats comes first and remembers the sentence; Add then takes what is no
 * repeat, moving the slot between closed, open and skipping. Both find the slot by SlotOf, so each
 * sequence id and channel runs on its own.
 */
#include "app/health/FragmentJoiner.h"

namespace health {

namespace {

// The id must be a digit or '\0'. Id '3' on channel B gives 3 * 3 + 1 = 10; no id on another
// channel gives 10 * 3 + 2 = 32, the last of kSlots.
std::size_t SlotOf(const TAisSentence& sentence) {
  const std::size_t channel = sentence.channel == 'A' ? 0 : sentence.channel == 'B' ? 1 : 2;
  const std::size_t sequence = sentence.sequenceId ? static_cast<std::size_t>(sentence.sequenceId - '0') : 10;
  return sequence * 3 + channel;
}

// What tells one fragment from another: count, number, fill bits, payload.
void Identity(const TAisSentence& sentence, std::string& identity) {
  identity.assign({static_cast<char>('0' + sentence.fragments), static_cast<char>('0' + sentence.number),
                   static_cast<char>('0' + sentence.fillBits)});
  identity.append(sentence.payload);
}

}  // namespace

bool TFragmentJoiner::Repeats(const TAisSentence& sentence, std::int64_t atMs) {
  const std::size_t slot = SlotOf(sentence);
  std::string& last = lastTaken_[slot];
  // An unused slot holds an empty string, which no payload size plus 3 can equal. A repeat leaves
  // the time as it was, so a third copy is measured from the one taken.
  if (atMs - lastTakenMs_[slot] <= kLongestBetweenRepeatsMs && last.size() == sentence.payload.size() + 3 &&
      last.compare(3, std::string::npos, sentence.payload) == 0 && last[0] == '0' + sentence.fragments &&
      last[1] == '0' + sentence.number && last[2] == '0' + sentence.fillBits)
    return true;
  Identity(sentence, last);
  lastTakenMs_[slot] = atMs;
  return false;
}

std::optional<TJoinedMessage> TFragmentJoiner::Add(const TAisSentence& sentence, std::int64_t atMs) {
  if (sentence.fragments == 1) return TJoinedMessage{std::string(sentence.payload), sentence.fillBits, 1};

  TSlot& slot = slots_[SlotOf(sentence)];
  const bool continues = slot.state != TState::kClosed && slot.fragments == sentence.fragments &&
                         slot.last + 1 == sentence.number;
  if (continues && slot.state == TState::kSkipping) {
    // The rest of a message already counted incomplete.
    slot.last = sentence.number;
    if (sentence.number == sentence.fragments) slot = {};
    return std::nullopt;
  }
  if (continues) {
    slot.payload.append(sentence.payload);
    slot.last = sentence.number;
    if (sentence.number < sentence.fragments) return std::nullopt;
    // Fill bits pad the end of the payload, so the last fragment's are the ones to keep.
    TJoinedMessage whole{std::move(slot.payload), sentence.fillBits, sentence.fragments};
    slot = {};
    return whole;
  }

  // Not the next fragment of what is open here: the open message, if any,
  // will never be whole.
  if (slot.state == TState::kOpen) ++incomplete_;
  // Must be read before the slot is cleared. After 1 of 4, a 3 of 4 counts one incomplete message
  // and starts skipping, so 4 of 4 adds none.
  const bool sameMessage = slot.state != TState::kClosed && slot.fragments == sentence.fragments &&
                           sentence.number > slot.last;
  slot = {};
  if (sentence.number == 1) {
    slot.state = TState::kOpen;
    slot.fragments = sentence.fragments;
    slot.last = 1;
    slot.startedMs = atMs;
    slot.payload.assign(sentence.payload);
    return std::nullopt;
  }
  // A fragment without its start: one more incomplete message, unless it is
  // the same message, missing a fragment in between, counted just now.
  if (!sameMessage) ++incomplete_;
  if (sentence.number < sentence.fragments) {
    slot.state = TState::kSkipping;
    slot.fragments = sentence.fragments;
    slot.last = sentence.number;
    slot.startedMs = atMs;
  }
  return std::nullopt;
}

// Skipped messages are left out because Add has already counted them in incomplete_.
std::uint64_t TFragmentJoiner::Stale(std::int64_t nowMs) const {
  std::uint64_t stale = 0;
  for (const TSlot& slot : slots_)
    if (slot.state == TState::kOpen && nowMs - slot.startedMs > kLongestBetweenFragmentsMs) ++stale;
  return stale;
}

std::size_t TFragmentJoiner::Open() const {
  std::size_t open = 0;
  for (const TSlot& slot : slots_)
    if (slot.state != TState::kClosed) ++open;
  return open;
}

}  // namespace health
