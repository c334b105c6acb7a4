#pragma once
// Which bytes read after a rate switch may count as evidence of that rate.
//
// A line carries at most rate/10 bytes a second (start bit, eight data bits,
// stop bit): N bytes need N*10/rate seconds. Delivery may come late, never
// early: an adapter hands over what it holds in packets, every 16 ms or after
// a far longer latency timer, and a late lump still fits the time since the
// switch. So, counted from the switch, the bytes read never exceed what the
// line carried since. A delivery that would exceed it holds bytes that were
// on their way before the switch (in an adapter's buffer, or a backlog),
// read at the rate before. They are the oldest: that delivery and all before
// it are no evidence, and only as many of the newest as the line carried
// stay counted, so bytes that keep coming faster than the line never count.
//
// A buffer also hands over what it held at once, or with its first packet
// (after 16 ms on an FTDI chip): deliveries within kSettleMs of the switch
// are no evidence either, even where they fit the time.
#include <cstddef>
#include <cstdint>

namespace listening {

// From the switch: deliveries this soon may still empty a buffer.
inline constexpr std::int64_t kSettleMs = 50;
// The switch and each delivery are stamped on a millisecond clock, by
// threads that may wake a little late.
inline constexpr std::int64_t kStampSlackMs = 2;

class TFreshBytes {
public:
  // The port reads at rate from nowMs on.
  void Switched(int rate, std::int64_t nowMs);
  // count bytes delivered at nowMs, after every delivery before: true when
  // they may be evidence of the rate; false when they, and all delivered
  // before them, are none.
  bool Deliver(std::int64_t nowMs, std::size_t count);

private:
  // Bytes the line carries in ms.
  std::int64_t LineBytes(std::int64_t ms) const;

  int rate_ = 0;
  std::int64_t switchMs_ = 0;
  std::int64_t counted_ = 0;  // bytes since the switch that may be fresh
};

}  // namespace listening
