// The line's time after a rate switch: which deliveries may be evidence of
// the rate, with the time passed in.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/listening/FreshBytes.h"

using listening::TFreshBytes;

namespace {

struct TDelivery {
  std::int64_t atMs;  // after the switch
  std::size_t bytes;
  bool evidence;
};

struct TDeliveriesCase {
  const char* name;
  int rate;
  std::vector<TDelivery> deliveries;
};

TEST(FreshBytes, EachDeliveryIsEvidenceOnlyWhereTheLineCouldHaveCarriedIt) {
  const std::vector<TDeliveriesCase> cases = {
      {"none within the settling time, however few", 38400, {{5, 1, false}, {20, 1, false}, {49, 1, false}, {51, 1, true}}},
      // At 4800 baud 100 bytes need 208 ms: two sentences in 77 ms were
      // on their way before the switch.
      {"two sentences 77 ms after the switch", 4800, {{1, 1, false}, {77, 100, false}}},
      {"an adapter's 16 ms packets of a full line", 4800,
       {{16, 7, false}, {32, 8, false}, {48, 8, false}, {64, 8, true}, {80, 7, true}, {96, 8, true}}},
      {"a long latency timer: one lump of all the line carried", 38400, {{250, 960, true}, {500, 960, true}}},
      {"62-byte packets at 115200 baud", 115200, {{60, 62, true}, {66, 62, true}}},
      {"a backlog drained, then the line at its pace", 4800,
       {{2, 4000, false}, {60, 28, true}, {100, 19, true}, {200, 48, true}}},
      {"a delivery may seem up to 2 ms early next to those before; more is not fresh", 38400,
       {{1, 1, false}, {100, 383, true}, {200, 384 + 7, true}, {300, 384 + 8, false}, {400, 384, true}}},
  };
  for (const TDeliveriesCase& c : cases) {
    SCOPED_TRACE(c.name);
    listening::TFreshBytes fresh;
    fresh.Switched(c.rate, 1000);
    for (const TDelivery& d : c.deliveries) {
      SCOPED_TRACE("at " + std::to_string(d.atMs) + " ms");
      EXPECT_EQ(fresh.Deliver(1000 + d.atMs, d.bytes), d.evidence);
    }
  }
}

// A backlog that drains faster than the line: however long it lasts, the
// time it takes never makes room for its bytes.
TEST(FreshBytes, BytesComingFasterThanTheLineNeverCount) {
  struct TDrain {
    int rate;
    std::size_t bytesPerMs;  // the line carries 0.48 and 11.52
  };
  for (const TDrain drain : {TDrain{4800, 4}, TDrain{115200, 62}}) {
    SCOPED_TRACE(drain.rate);
    listening::TFreshBytes fresh;
    fresh.Switched(drain.rate, 0);
    for (std::int64_t ms = 1; ms <= 2000; ++ms) ASSERT_FALSE(fresh.Deliver(ms, drain.bytesPerMs)) << ms << " ms";
    EXPECT_TRUE(fresh.Deliver(2000 + 10, static_cast<std::size_t>(drain.rate / 1000)))
        << "the line's own pace after the backlog";
  }
}

TEST(FreshBytes, EachSwitchCountsAfresh) {
  listening::TFreshBytes fresh;
  fresh.Switched(4800, 0);
  EXPECT_FALSE(fresh.Deliver(100, 4000));
  fresh.Switched(38400, 100);
  EXPECT_TRUE(fresh.Deliver(200, 300)) << "fits 100 ms at 38400 baud, the 4000 before did not count";
}

}  // namespace
