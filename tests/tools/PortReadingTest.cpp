// What a 4800-baud port reads from a simulated receiver after power-up.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "LineTime.h"
#include "PortReading.h"
#include "ReceiverSentences.h"

namespace sim {
namespace {

struct Reading {
  std::string text;
  std::vector<ReadByte> bytes;
};

constexpr std::int64_t kStaysOn = -1;

// Reads until tick `until`, switching the receiver off at `offAt`, as the
// simulator does: when the byte it holds back is due at or after that tick.
Reading ReadFor(int rate, std::int64_t until, std::int64_t offAt = kStaysOn, std::uint32_t seed = 1) {
  TrafficSettings settings;
  settings.outputRate = rate;
  settings.seed = seed;
  PortReading port(settings);
  Reading r;
  for (;;) {
    if (offAt != kStaysOn && (!port.Peek() || port.Peek()->tick >= offAt)) {
      port.PowerOff(offAt);
      offAt = kStaysOn;
    }
    const auto& next = port.Peek();
    if (!next || next->tick >= until) break;
    r.text += static_cast<char>(next->byte);
    r.bytes.push_back(*next);
    port.Pop();
  }
  return r;
}

std::int64_t Seconds(double s) { return static_cast<std::int64_t>(s * kTicksPerSecond); }

TEST(PortReading, A4800ReceiverIsReadAsItsLinesWithTheRmcLineInTime) {
  const Reading r = ReadFor(4800, Seconds(5));
  ASSERT_EQ(r.text.rfind(BaudLine(4800) + RmcLine(), 0), 0u) << r.text.substr(0, 80);
  // Every line is whole: it starts with its lead character and ends in CR LF.
  std::size_t lines = 0;
  for (std::size_t from = 0; from < r.text.size();) {
    const auto end = r.text.find("\r\n", from);
    if (end == std::string::npos) break;
    EXPECT_TRUE(r.text[from] == '!' || r.text[from] == '$') << r.text.substr(from, 20);
    from = end + 2;
    ++lines;
  }
  EXPECT_GT(lines, 30u);

  std::vector<std::int64_t> baudEnds, rmcEnds;
  for (const auto& b : r.bytes) {
    if (b.completes == LineKind::baud) baudEnds.push_back(b.tick);
    if (b.completes == LineKind::rmc) rmcEnds.push_back(b.tick);
  }
  ASSERT_EQ(baudEnds.size(), 1u);
  ASSERT_EQ(rmcEnds.size(), 5u);
  EXPECT_EQ(baudEnds[0], r.bytes[BaudLine(4800).size() - 1].tick);
  EXPECT_LT(rmcEnds[0] - baudEnds[0], MillisecondsToTicks(500));
  for (std::size_t i = 1; i < rmcEnds.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(rmcEnds[i] - rmcEnds[i - 1]), static_cast<double>(kTicksPerSecond),
                static_cast<double>(MillisecondsToTicks(150)));
  }
}

TEST(PortReading, A38400ReceiverIsReadAsItsBaudLineAndThenNothingThatLooksLikeALine) {
  for (std::uint32_t seed = 1; seed <= 5; ++seed) {
    const Reading r = ReadFor(38400, Seconds(20), kStaysOn, seed);
    const std::string baud = BaudLine(38400);
    ASSERT_EQ(r.text.rfind(baud, 0), 0u);
    const std::string after = r.text.substr(baud.size());
    EXPECT_GT(after.size(), 1000u) << "the receiver goes on sending";
    EXPECT_EQ(after.find("$GPRMC"), std::string::npos) << "seed " << seed;
    EXPECT_EQ(after.find("!PAIS"), std::string::npos) << "seed " << seed;
    for (std::size_t i = baud.size(); i < r.bytes.size(); ++i) {
      EXPECT_EQ(r.bytes[i].completes, LineKind::none);
    }
  }
}

TEST(PortReading, TheSameAisTrafficIsPartlyDroppedAt4800AndAllSentAt38400) {
  const auto dropped = [](int rate) {
    TrafficSettings settings;
    settings.outputRate = rate;
    PortReading port(settings);
    while (port.Peek() && port.Peek()->tick < Seconds(10)) port.Pop();
    return port.Dropped();
  };
  EXPECT_GT(dropped(4800), 50);
  EXPECT_EQ(dropped(38400), 0);
}

TEST(PortReading, SwitchingOffInTheMiddleOfALineEndsTheReading) {
  const Reading whole = ReadFor(4800, Seconds(1));
  // The RMC line follows the baud line; cut it after its start string and
  // half a character more.
  const std::size_t cut = BaudLine(4800).size() + 14;
  const std::int64_t offAt = whole.bytes[cut].tick - kStopSample + 5 * 16;  // start bit and d0-d3 sent
  const Reading r = ReadFor(4800, Seconds(3), offAt);
  ASSERT_EQ(r.bytes.size(), cut + 1) << r.text;
  EXPECT_EQ(r.text.substr(0, cut), whole.text.substr(0, cut));
  // The character cut short reads with its missing bits high.
  EXPECT_EQ(r.bytes[cut].byte, whole.bytes[cut].byte | 0xF0) << int(whole.bytes[cut].byte);
  EXPECT_EQ(r.bytes[cut].completes, LineKind::none);
}

TEST(PortReading, PowerOffBetweenLinesEndsCleanly) {
  const Reading whole = ReadFor(4800, Seconds(1));
  const std::int64_t betweenLines = whole.bytes[BaudLine(4800).size() - 1].tick + 100;
  const Reading r = ReadFor(4800, Seconds(3), betweenLines);
  EXPECT_EQ(r.text, BaudLine(4800));
}

}  // namespace
}  // namespace sim
