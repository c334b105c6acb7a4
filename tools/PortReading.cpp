/*
 * Turns the receiver's sentences into character frames, made only as far as they are needed, and
 * samples that line with the UART model. Peek reads ahead with copies of the reader and tick, and
 * Pop makes those copies current. PowerOff can therefore drop the look-ahead and have it read
 * again.
 */
#include "PortReading.h"

#include <algorithm>

namespace sim {

PortReading::PortReading(const TrafficSettings& settings) : traffic_(settings) {}

// tick must not lie before tick_, since Pop drops the frames that ended by then.
const PortReading::LineFrame* PortReading::FrameEndingAfter(std::int64_t tick) {
  while (frames_.empty() || FrameEnd(frames_.back().frame) <= tick) {
    const Sentence s = traffic_.Next();
    for (std::size_t i = 0; i < s.text.size(); ++i) {
      // Ten bits a character: the third one starts 20 bit times after the sentence does.
      const Frame f{s.start + static_cast<std::int64_t>(i) * 10 * s.bitTicks, s.bitTicks,
                    static_cast<std::uint8_t>(s.text[i])};
      frames_.push_back({f, i + 1 == s.text.size() ? s.kind : LineKind::none});
    }
  }
  const auto it = std::upper_bound(frames_.begin(), frames_.end(), tick,
                                   [](std::int64_t t, const LineFrame& f) { return t < FrameEnd(f.frame); });
  return &*it;
}

bool PortReading::Level(std::int64_t tick) {
  if (tick >= offTick_) return true;
  const LineFrame* f = FrameEndingAfter(tick);
  return f->frame.start > tick || FrameLevel(f->frame, tick);
}

std::optional<std::int64_t> PortReading::NextPossibleStart(std::int64_t tick) {
  if (tick >= offTick_) return std::nullopt;
  const std::int64_t start = std::max(tick, FrameEndingAfter(tick)->frame.start);
  if (start >= offTick_) return std::nullopt;
  return start;
}

std::optional<ReadByte> PortReading::ReadNext(UartReader& reader, std::int64_t& tick) {
  for (;;) {
    if (reader.Hunting()) {
      // Skip the idle line up to the next character.
      const auto start = NextPossibleStart(tick);
      if (!start) return std::nullopt;
      tick = *start;
    }
    const std::int64_t now = tick++;
    const auto byte = reader.Sample(Level(now));
    if (!byte) continue;
    ReadByte read{now, *byte, LineKind::none};
    if (now < offTick_) {
      const LineFrame* f = FrameEndingAfter(now);
      // Only a byte sent at the reading rate and delivered at this frame's stop bit counts; a
      // garbled or out-of-step read completes no line.
      if (f->frame.bitTicks == BitTicks(kReadRate) && now == f->frame.start + kStopSample) read.completes = f->endsLine;
    }
    return read;
  }
}

const std::optional<ReadByte>& PortReading::Peek() {
  if (!peeked_) {
    nextReader_ = reader_;
    nextTick_ = tick_;
    next_ = ReadNext(nextReader_, nextTick_);
    peeked_ = true;
  }
  return next_;
}

void PortReading::Pop() {
  Peek();
  reader_ = nextReader_;
  tick_ = nextTick_;
  peeked_ = false;
  while (!frames_.empty() && FrameEnd(frames_.front().frame) <= tick_) frames_.pop_front();
}

void PortReading::PowerOff(std::int64_t tick) {
  // Samples already taken cannot be undone, so a moment before tick_ moves up to it.
  offTick_ = std::max(tick, tick_);
  peeked_ = false;
}

}  // namespace sim
