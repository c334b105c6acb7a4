// The simulator's command line: good values taken, bad ones refused with a
// message.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Options.h"

namespace sim {
namespace {

TEST(Options, TakesEveryOption) {
  const Options o = ParseOptions({"--link", "/tmp/com1", "--power-up", "38400", "--on-time", "1.5", "--off-time",
                                  "0", "--ais-rate", "0", "--seed", "9", "--log", "/tmp/log", "--lose-unread", "5", "--stale-after-switch", "128"});
  EXPECT_EQ(o.link, "/tmp/com1");
  EXPECT_EQ(o.powerUpRate, 38400);
  EXPECT_EQ(o.power.onTime, std::chrono::milliseconds(1500));
  EXPECT_EQ(o.power.offTime, std::chrono::milliseconds(0));
  EXPECT_EQ(o.power.aisPerSecond, 0.0);
  EXPECT_EQ(o.power.firstSeed, 9u);
  EXPECT_EQ(o.logPath, "/tmp/log");
  EXPECT_EQ(o.loseUnread, std::chrono::milliseconds(5));
  EXPECT_EQ(o.staleAfterSwitch, 128u);
  EXPECT_FALSE(o.help);
  EXPECT_TRUE(ParseOptions({"--help"}).help);
}

TEST(Options, RefusesBadInput) {
  const std::vector<std::vector<std::string>> cases = {
      {"--power-up", "9600"}, {"--power-up"},          {"--on-time", "0"},     {"--on-time", "1s"},
      {"--ais-rate", "-1"},   {"--ais-rate", "nan"},   {"--seed", "x"},        {"--frobnicate", "1"},
      {"--stop-on-quit", "0"}, {"--device", "/dev/x", "--lose-unread", "5"},
      {"--stale-after-switch", "128"}, {"--lose-unread", "5", "--stale-after-switch", "0"}, {"--lose-unread", "0"},
      {"4"},                  {"--device", "/dev/x", "--link", "/tmp/l"},
  };
  for (const auto& args : cases) {
    EXPECT_THROW(ParseOptions(args), std::invalid_argument) << args[0];
  }
}

}  // namespace
}  // namespace sim
