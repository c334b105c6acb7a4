#pragma once
// A receiver's output as lines, each with the tick at which its first bit
// goes on the wire.
#include <cstdint>
#include <string>

namespace sim {

enum class LineKind { none, baud, rmc, gga, ais };

struct Sentence {
  std::int64_t start = 0;  // ticks after power-up
  int bitTicks = 0;  // 0 at rates whose bit is shorter than a tick
  LineKind kind = LineKind::none;
  std::string text;
};

class LineSource {
public:
  virtual ~LineSource() = default;
  // The next line; each starts at or after the end of the one before.
  virtual Sentence Next() = 0;
};

// Ticks a line takes on the wire at rate.
std::int64_t SendTicks(const std::string& text, int rate);

}  // namespace sim
