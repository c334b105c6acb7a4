#pragma once
// The bytes a port at 4800 baud reads from one powered-up receiver: the
// receiver's lines put on the wire at its rate and read back by the 4800-baud
// UART model, byte by byte, with the tick at which the UART hands each over.
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>

#include "ReceiverTraffic.h"
#include "UartModel.h"

namespace sim {

struct ReadByte {
  std::int64_t tick = 0;                 // ticks after power-up
  std::uint8_t byte = 0;
  LineKind completes = LineKind::none;   // the last byte of a line sent at 4800
};

class PortReading {
public:
  explicit PortReading(const TrafficSettings& settings);

  // The next byte the port reads, without taking it; empty once the receiver
  // has been switched off and the reader has nothing left in hand.
  const std::optional<ReadByte>& Peek();
  void Pop();  // takes the byte Peek returned

  // Switches the receiver off at tick (not before the last byte taken): from
  // then on the line idles high. A character cut short still reaches the
  // reader, which fills its missing bits with that high level.
  void PowerOff(std::int64_t tick);

  long Dropped() const { return traffic_.Dropped(); }

private:
  struct LineFrame {
    Frame frame;
    LineKind endsLine = LineKind::none;
  };

  std::optional<ReadByte> ReadNext(UartReader& reader, std::int64_t& tick);
  std::optional<std::int64_t> NextPossibleStart(std::int64_t tick);
  bool Level(std::int64_t tick);
  const LineFrame* FrameEndingAfter(std::int64_t tick);

  ReceiverTraffic traffic_;
  std::deque<LineFrame> frames_;
  std::int64_t offTick_ = std::numeric_limits<std::int64_t>::max();
  UartReader reader_;
  std::int64_t tick_ = 0;  // next sample
  bool peeked_ = false;
  std::optional<ReadByte> next_;
  UartReader nextReader_;
  std::int64_t nextTick_ = 0;
};

}  // namespace sim
