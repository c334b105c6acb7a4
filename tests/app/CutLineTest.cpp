// A receiver switched off in the middle of its RMC line, then the next
// receiver switched on: the cut line must not decide the next verdict.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/check/BaudCheck.h"
#include "tests/app/WindowFixture.h"

using namespace guitest;

namespace {

class CutLine : public WindowTest {
protected:
  void SetUp() override { MapPorts({{3, com3.SlavePath()}}); }
};

}  // namespace

TEST_F(CutLine, TheNextReceiverIsJudgedOnItsOwn) {
  const std::int32_t timeOutMs = check::kLineTimeOutTicks * port::kTickMs;
  struct Row {
    const char* name;
    std::int32_t offMs;  // how long the receiver stays off, on the port's clock
    std::vector<const char*> powerUp;
    std::vector<std::string> handlers;
    const char* verdict;
  };
  const Row rows[] = {
      {"38400 receiver after the time-out", timeOutMs + 100, {kBaudLine},
       {"DataPacket_BaudStringPacket", "Timer1Timer"}, k38400},
      {"4800 receiver after the time-out", timeOutMs + 100, {kBaudLine, kRmcLine},
       {"DataPacket_BaudStringPacket", "DataPacket_GPRMCStringPacket"}, k4800},
      // Still collecting: the baud line's CR LF ends the cut RMC line.
      {"on again within the time-out", 0, {kBaudLine}, {"DataPacket_GPRMCStringPacket"}, k4800},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RunScript([&] {
      StartWindow();
      com3.Write("$GPRMC,000000");
      ASSERT_TRUE(WaitUntil([] { return Form1->DataPacket_GPRMC->State() == packet::dsCollecting; }));
      if (row.offMs > 0) {
        clock.Advance(row.offMs);
        ASSERT_TRUE(WaitUntil([] { return Form1->DataPacket_GPRMC->State() == packet::dsWaiting; }));
      }
      std::string bytes;
      for (const char* line : row.powerUp) bytes += line;
      com3.Write(bytes);
      ExpectBox("Informationen", row.verdict);
      EXPECT_EQ(HandlerNames(Handled()), row.handlers);
    });
    TearDown();
  }
}
