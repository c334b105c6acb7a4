// The 4800-baud UART model read against line levels built by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "UartModel.h"

namespace sim {
namespace {

constexpr int k4800 = 16;  // ticks per bit
constexpr int k38400 = 2;

class Line {
public:
  Line& Idle(int ticks) { return Level(true, ticks); }
  Line& Low(int ticks) { return Level(false, ticks); }
  Line& Char(std::uint8_t byte, int bitTicks, bool stopHigh = true) {
    Low(bitTicks);
    for (int bit = 0; bit < 8; ++bit) Level(((byte >> bit) & 1) != 0, bitTicks);
    return Level(stopHigh, bitTicks);
  }
  std::size_t Size() const { return levels_.size(); }

  struct Read {
    std::size_t tick;
    std::uint8_t byte;
  };
  std::vector<Read> ReadAt4800() const {
    UartReader reader;
    std::vector<Read> out;
    for (std::size_t t = 0; t < levels_.size(); ++t) {
      if (const auto b = reader.Sample(levels_[t])) out.push_back({t, *b});
    }
    return out;
  }
  std::vector<std::uint8_t> BytesAt4800() const {
    std::vector<std::uint8_t> bytes;
    for (const auto& r : ReadAt4800()) bytes.push_back(r.byte);
    return bytes;
  }

private:
  Line& Level(bool high, int ticks) {
    levels_.insert(levels_.end(), static_cast<std::size_t>(ticks), high);
    return *this;
  }
  std::vector<bool> levels_;
};

TEST(UartModel, ReadsEveryByteAt4800AtTheMiddleOfItsStopBit) {
  Line line;
  line.Idle(37);
  std::vector<std::size_t> starts;
  for (int b = 0; b < 256; ++b) {
    starts.push_back(line.Size());
    line.Char(static_cast<std::uint8_t>(b), k4800);
  }
  line.Idle(200);
  const auto read = line.ReadAt4800();
  ASSERT_EQ(read.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(read[b].byte, b);
    EXPECT_EQ(read[b].tick, starts[b] + kStopSample);
  }
}

struct LineCase {
  const char* legend;
  Line line;
  std::vector<std::uint8_t> expected;
};

TEST(UartModel, ReadsWhatA4800BaudPortSees) {
  const std::vector<LineCase> cases = {
      // The middle of the start bit falls on data bit 3 (low); every later
      // sample finds the idle line.
      {"lone 0x55 at 38400", Line().Idle(5).Char(0x55, k38400).Idle(300), {0xFF}},
      // Data bit 3 is high in the start bit's middle: a false start, and
      // nothing low after it.
      {"lone 0xFF at 38400", Line().Idle(5).Char(0xFF, k38400).Idle(300), {}},
      {"lone 0x00 at 38400", Line().Idle(5).Char(0x00, k38400).Idle(300), {0xFF}},
      // Low for more than a character: one 0, then nothing until the line
      // has gone high and low again.
      {"break", Line().Idle(5).Low(400).Idle(100).Char('A', k4800).Idle(200), {0x00, 'A'}},
      // A low stop bit: the byte as read, no mark. The low stop bit is taken
      // as a start edge and found high in its middle: a false start.
      {"framing error", Line().Idle(5).Char(0x41, k4800, false).Idle(300), {0x41}},
      // A low stop bit followed at once by a character: the stop bit's tail
      // starts a character that samples a shifted frame.
      {"framing error then a character",
       Line().Idle(5).Char(0x41, k4800, false).Char(0x00, k4800).Idle(300),
       {0x41, 0x00}},
      // Switched off after the start bit and three data bits: the rest reads
      // high.
      {"character cut short", Line().Idle(5).Low(4 * k4800).Idle(300), {0xF8}},
      {"glitch shorter than half a bit", Line().Idle(5).Low(7).Idle(300), {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.line.BytesAt4800(), c.expected) << c.legend;
  }
}

}  // namespace
}  // namespace sim
