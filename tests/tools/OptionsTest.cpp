// The simulator's command line: good values taken, bad ones refused with a
// message.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Options.h"

namespace sim {
namespace {

// Argument lists go through ParseOptions, and the tests check either the resulting fields or the
// exception. Accepted lists cover the plain receiver and the installation, which exists only once
// --traffic is given. Refused lists cover malformed values, values out of range, and options that
// do not go together.
TEST(Options, TakesEveryOption) {
  const Options o = ParseOptions({"--link", "/tmp/com1", "--power-up", "38400", "--on-time", "1.5", "--off-time",
                                  "0", "--ais-rate", "0", "--seed", "9", "--log", "/tmp/log", "--lose-unread", "5", "--stale-after-switch", "128"});
  EXPECT_EQ(o.link, "/tmp/com1");
  EXPECT_EQ(o.powerUpRate, 38400);
  // On and off times are given in seconds and may have a fraction, while --lose-unread below is in
  // whole milliseconds.
  EXPECT_EQ(o.power.onTime, std::chrono::milliseconds(1500));
  EXPECT_EQ(o.power.offTime, std::chrono::milliseconds(0));
  EXPECT_EQ(o.power.aisPerSecond, 0.0);
  EXPECT_EQ(o.power.firstSeed, 9u);
  EXPECT_EQ(o.logPath, "/tmp/log");
  EXPECT_EQ(o.loseUnread, std::chrono::milliseconds(5));
  EXPECT_EQ(o.staleAfterSwitch, 128u);
  EXPECT_FALSE(o.help);
  EXPECT_FALSE(o.installation);
  EXPECT_TRUE(ParseOptions({"--help"}).help);
}

TEST(Options, TakesAnInstallation) {
  // The first --fault stands before --traffic, so whether an option needs an installation can be
  // judged only after the whole list is read.
  const Options o = ParseOptions({"--running", "4800", "--fault", "no-gps-fix", "--traffic", "--ships", "12",
                                  "--own-ship", "--fault", "bit-errors"});
  ASSERT_TRUE(o.installation);
  EXPECT_EQ(o.installation->ships, 12);
  // Repeated --fault options add up and keep the order of the command line.
  EXPECT_EQ(o.installation->faults, (std::vector<Fault>{Fault::noGpsFix, Fault::bitErrors}));
  EXPECT_TRUE(o.installation->ownShip);
  // Each name in the table must parse on its own to its own fault, so a new entry is tested
  // without a change here.
  for (const auto& f : kFaultNames) {
    const Options one = ParseOptions({"--traffic", "--fault", f.name});
    EXPECT_EQ(one.installation->faults, std::vector<Fault>{f.fault}) << f.name;
  }
  EXPECT_EQ(ParseOptions({"--traffic"}).installation->ships, kDefaultShips);
}

// Some values are refused for one option and taken by another: 0 is bad for --on-time but good for
// --off-time. Others are refused only in company, such as busy with a number of ships, with
// no-ships or with dead-antenna, or --lose-unread with a real device. "nan" needs care because
// every ordering comparison with it is false.
TEST(Options, RefusesBadInput) {
  const std::vector<std::vector<std::string>> cases = {
      {"--power-up", "9600"}, {"--power-up"},          {"--on-time", "0"},     {"--on-time", "1s"},
      {"--ais-rate", "-1"},   {"--ais-rate", "nan"},   {"--seed", "x"},        {"--frobnicate", "1"},
      {"--stop-on-quit", "0"}, {"--device", "/dev/x", "--lose-unread", "5"},
      {"--stale-after-switch", "128"}, {"--lose-unread", "5", "--stale-after-switch", "0"}, {"--lose-unread", "0"},
      {"4"},                  {"--device", "/dev/x", "--link", "/tmp/l"},
      {"--fault", "dead-antenna"}, {"--ships", "3"}, {"--own-ship"},
      {"--traffic", "--fault", "deaf"}, {"--traffic", "--fault"}, {"--traffic", "--ships", "-1"},
      {"--traffic", "--ships", "5001"}, {"--traffic", "--ships", "2.5x"},
      {"--traffic", "--ships", "3", "--fault", "busy"},
      {"--traffic", "--fault", "busy", "--fault", "no-ships"},
      {"--traffic", "--fault", "dead-antenna", "--fault", "busy"},
  };
  for (const auto& args : cases) {
    // Labels a failure with the list's first argument, so no list here may be empty.
    EXPECT_THROW(ParseOptions(args), std::invalid_argument) << args[0];
  }
}

}  // namespace
}  // namespace sim
