// The counter's reach and minute figures from streams: a real recording
// measured from a given position, the own position from the GPS or from
// own ship's reports, and a position given that the GPS does not move.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/health/HealthCounter.h"
#include "tests/health/HealthTestStreams.h"

extern const char kAisRawMessages[];

namespace health {
namespace {

TEST(CounterReach, ARealCaptureIsMeasuredFromAGivenPosition) {
  THealthCounter counter(38400);
  counter.SetGivenPosition({37.94, 23.62});
  const std::string capture = kAisRawMessages;
  std::int64_t atMs = 0;
  for (std::size_t at = 0; at < capture.size(); at += 64) Feed(counter, std::string_view(capture).substr(at, 64), atMs += 100);
  const THealthFigures figures = counter.Figures(atMs);
  const TReachFigures& reach = figures.reach;
  EXPECT_EQ(reach.positions, 102u);
  EXPECT_EQ(reach.relayed + reach.longRange + reach.wildPositions, 0u);
  const TKindReach& classA = reach.kinds[static_cast<std::size_t>(TReachKind::kClassA)];
  EXPECT_EQ(classA.stations, 22u);  // of 39: the others were heard once, or sent no position
  ASSERT_TRUE(classA.farthest);
  EXPECT_EQ(classA.farthest->mmsi, 241417000u);
  EXPECT_NEAR(classA.farthest->distanceNm, 26.70, 0.01);
  EXPECT_NEAR(classA.farthest->bearingDegrees, 267.1, 0.1);
  EXPECT_EQ(reach.kinds[static_cast<std::size_t>(TReachKind::kClassB)].farthest->mmsi, 237493600u);
  // Each aid to navigation was heard once: none confirmed.
  EXPECT_EQ(reach.kinds[static_cast<std::size_t>(TReachKind::kAid)].stations, 0u);
  const std::size_t ships[kSectors] = {0, 0, 4, 5, 0, 1, 2, 1, 0, 8, 2, 0};
  for (std::size_t sector = 0; sector < kSectors; ++sector) EXPECT_EQ(reach.sectors[sector].ships, ships[sector]) << sector;
  ASSERT_EQ(figures.minutes.size(), 1u);
  EXPECT_EQ(figures.minutes[0].messages, 109u);
  EXPECT_EQ(figures.minutes[0].ships, 43u);
  EXPECT_NEAR(*figures.minutes[0].farthestClassANm, 26.70, 0.01);
}

// Two class A reports from one ship, far enough apart in time to agree.
void ShipTwice(THealthCounter& counter, std::int64_t atMs) {
  // MMSI 240205400 at 37.94425 N, 23.63594 E.
  const std::string report = Vdm("13U4vF0P001d<UnEeSmQ>gv`04hd");
  Feed(counter, report, atMs);
  Feed(counter, report, atMs + 10'000);
}

TEST(CounterReach, TheOwnPositionComesFromTheGpsOrOwnShipOrIsGiven) {
  struct TCase {
    const char* what;
    std::string ownSentence;
    std::optional<TPoint> given;
    std::optional<double> distanceNm;
  };
  const TCase cases[] = {
      {"an RMC fix, one minute of latitude south", WithChecksum("$GPRMC,120000,A,3755.6550,N,02338.1563,E,0.0,0.0,181226,,,A"),
       std::nullopt, 1.0},
      {"a GNS fix", WithChecksum("$GNGNS,120000,3755.6550,N,02338.1563,E,AA,12,0.9,10.0,30.0,,"), std::nullopt, 1.0},
      {"own ship's report", WithChecksum("!AIVDO,1,1,,,13U4vF0P001d<UnEeSmQ>gv`04hd,0"), std::nullopt, 0.0},
      {"an RMC without a fix", WithChecksum("$GPRMC,120000,V,3755.6550,N,02338.1563,E,0.0,0.0,181226,,,N"),
       std::nullopt, std::nullopt},
      {"given, and the GPS's fix not taken", WithChecksum("$GPRMC,120000,A,3755.6550,N,02338.1563,E,0.0,0.0,181226,,,A"),
       TPoint{37.0 + 54.6550 / 60, 23.0 + 38.1563 / 60}, 2.0},
  };
  for (const TCase& c : cases) {
    THealthCounter counter(38400);
    if (c.given) counter.SetGivenPosition(*c.given);
    Feed(counter, c.ownSentence, 0);
    ShipTwice(counter, 1'000);
    const THealthFigures figures = counter.Figures(20'000);
    const auto& farthest = figures.reach.kinds[static_cast<std::size_t>(TReachKind::kClassA)].farthest;
    ASSERT_EQ(farthest.has_value(), c.distanceNm.has_value()) << c.what;
    if (farthest) {
      EXPECT_NEAR(farthest->distanceNm, *c.distanceNm, 0.01) << c.what;
    }
  }
}

}  // namespace
}  // namespace health

