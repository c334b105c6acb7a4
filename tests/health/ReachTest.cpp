// The reach by kind and direction from confirmed positions, the notes it
// makes, and the minute figures' day.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/health/MinuteFigures.h"
#include "app/health/Reach.h"
#include "app/health/ReachNotes.h"

namespace health {
namespace {

const TPoint kOwn{50.0, -4.0};

// A point distanceNm away from kOwn towards bearing (flat, fine at these
// ranges for where the sector falls; distances are read back).
TPoint Towards(double bearing, double distanceNm) {
  const double radians = bearing * std::numbers::pi / 180;
  const double degrees = distanceNm / 60.0;
  return {kOwn.latitude + degrees * std::cos(radians),
          kOwn.longitude + degrees * std::sin(radians) / std::cos(kOwn.latitude * std::numbers::pi / 180)};
}

TAisPosition Report(int type, std::uint32_t mmsi, TPoint at, int repeat = 0) {
  return {type, mmsi, repeat, at.latitude, at.longitude, type == 27};
}

// Two agreeing reports, ten seconds apart, from the same place.
void Confirmed(TReachCounter& reach, int type, std::uint32_t mmsi, TPoint at, std::int64_t& nowMs) {
  reach.Add(Report(type, mmsi, at), nowMs);
  nowMs += 10'000;
  reach.Add(Report(type, mmsi, at), nowMs);
}

TEST(Reach, OnlyPositionsConfirmedByASecondReportCount) {
  TReachCounter reach;
  reach.SetOwnPosition(kOwn);
  // One report alone: not yet believed.
  EXPECT_FALSE(reach.Add(Report(1, 1001, Towards(0, 10)), 0));
  // A wild jump to 150 nm, then back: neither makes the reach.
  EXPECT_FALSE(reach.Add(Report(1, 1001, Towards(0, 150)), 10'000));
  EXPECT_FALSE(reach.Add(Report(1, 1001, Towards(0, 10)), 20'000));
  const auto placed = reach.Add(Report(1, 1001, Towards(0, 10.05)), 30'000);
  ASSERT_TRUE(placed);
  EXPECT_NEAR(placed->distanceNm, 10.05, 0.05);

  const TReachFigures& figures = reach.Figures();
  const TKindReach& classA = figures.kinds[static_cast<std::size_t>(TReachKind::kClassA)];
  EXPECT_EQ(classA.stations, 1u);
  ASSERT_TRUE(classA.farthest);
  EXPECT_LT(classA.farthest->distanceNm, 11.0);
  EXPECT_EQ(figures.wildPositions, 2u);
}

TEST(Reach, RelayedLongRangeAndAircraftAreLeftOut) {
  TReachCounter reach;
  reach.SetOwnPosition(kOwn);
  std::int64_t nowMs = 0;
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(reach.Add(Report(1, 2001, Towards(90, 80), 1), nowMs));
    EXPECT_FALSE(reach.Add(Report(27, 2002, Towards(90, 70)), nowMs));
    EXPECT_FALSE(reach.Add(Report(9, 2003, Towards(90, 90)), nowMs));
    nowMs += 10'000;
  }
  const TReachFigures& figures = reach.Figures();
  EXPECT_EQ(figures.relayed, 2u);
  EXPECT_EQ(figures.longRange, 2u);
  for (const TKindReach& kind : figures.kinds) EXPECT_FALSE(kind.farthest);
}

TEST(Reach, EachKindAndSectorKeepsItsFarthest) {
  TReachCounter reach;
  reach.SetOwnPosition(kOwn);
  std::int64_t nowMs = 0;
  Confirmed(reach, 1, 1, Towards(10, 20), nowMs);    // sector 0 (345..15)
  Confirmed(reach, 1, 2, Towards(350, 25), nowMs);   // sector 0 too
  Confirmed(reach, 18, 3, Towards(16, 8), nowMs);    // sector 1
  Confirmed(reach, 4, 4, Towards(180, 40), nowMs);   // base station: not a ship
  Confirmed(reach, 21, 5, Towards(270, 5), nowMs);   // aid
  const TReachFigures& figures = reach.Figures();

  const auto& a = figures.kinds[static_cast<std::size_t>(TReachKind::kClassA)];
  EXPECT_EQ(a.stations, 2u);
  EXPECT_EQ(a.farthest->mmsi, 2u);
  EXPECT_NEAR(a.farthest->bearingDegrees, 350, 0.5);
  EXPECT_EQ(figures.kinds[static_cast<std::size_t>(TReachKind::kClassB)].farthest->mmsi, 3u);
  EXPECT_EQ(figures.kinds[static_cast<std::size_t>(TReachKind::kBaseStation)].farthest->mmsi, 4u);
  EXPECT_EQ(figures.kinds[static_cast<std::size_t>(TReachKind::kAid)].farthest->mmsi, 5u);

  EXPECT_EQ(figures.sectors[0].ships, 2u);
  EXPECT_EQ(figures.sectors[0].classA->mmsi, 2u);
  EXPECT_FALSE(figures.sectors[0].classB);
  EXPECT_EQ(figures.sectors[1].ships, 1u);
  EXPECT_EQ(figures.sectors[1].classB->mmsi, 3u);
  EXPECT_EQ(figures.sectors[6].ships, 0u);  // the base station is no ship
}

TEST(Reach, SectorsAreCentredOnNorth) {
  struct TCase {
    double bearing;
    std::size_t sector;
  };
  const TCase cases[] = {{0, 0}, {14.99, 0}, {15, 1}, {345, 0}, {344.99, 11}, {359.99, 0}, {180, 6}, {195, 7}};
  for (const TCase& c : cases) EXPECT_EQ(SectorOf(c.bearing), c.sector) << c.bearing;
}

TEST(Reach, WithoutAnOwnPositionPositionsAreCheckedButNotMeasured) {
  TReachCounter reach;
  std::int64_t nowMs = 0;
  Confirmed(reach, 1, 1, Towards(0, 20), nowMs);
  EXPECT_EQ(reach.Figures().kinds[0].stations, 1u);
  EXPECT_FALSE(reach.Figures().kinds[0].farthest);
  const TReachJudgement judgement = JudgeReach(reach.Figures(), 15.0);
  ASSERT_EQ(judgement.notes.size(), 1u);
  EXPECT_EQ(judgement.notes[0].code, "reach-not-measured");
  EXPECT_FALSE(judgement.notes[0].fault);
}

TEST(Reach, StationsPlacedAreBounded) {
  TReachCounter reach;
  for (std::uint32_t mmsi = 0; mmsi < kMostPlacedStations + 100; ++mmsi) reach.Add(Report(1, mmsi, kOwn), 0);
  EXPECT_EQ(reach.PlacedStations(), kMostPlacedStations);
}

// Ships all round at the given distance, three a sector, except in the
// sectors given, where they are at shortNm.
TReachFigures ShipsAllRound(double distanceNm, std::initializer_list<std::size_t> shortSectors, double shortNm) {
  TReachCounter reach;
  reach.SetOwnPosition(kOwn);
  std::int64_t nowMs = 0;
  std::uint32_t mmsi = 1;
  for (std::size_t sector = 0; sector < kSectors; ++sector) {
    const bool isShort = std::find(shortSectors.begin(), shortSectors.end(), sector) != shortSectors.end();
    for (int ship = 0; ship < 3; ++ship)
      Confirmed(reach, 1, mmsi++, Towards(static_cast<double>(sector) * 30 + ship, isShort ? shortNm : distanceNm - ship),
                nowMs);
  }
  return reach.Figures();
}

TEST(ReachNotes, AShortReachAgainstTheHorizonIsNotedNeverAFault) {
  // 15 m antenna: horizon to a 20 m ship about 18.6 nm.
  const TReachJudgement shortReach = JudgeReach(ShipsAllRound(6, {}, 0), 15.0);
  ASSERT_TRUE(shortReach.horizonNm);
  EXPECT_NEAR(*shortReach.horizonNm, 2.23 * (std::sqrt(15.0) + std::sqrt(20.0)), 1e-9);
  ASSERT_EQ(shortReach.notes.size(), 1u);
  EXPECT_EQ(shortReach.notes[0].code, "reach-short");
  EXPECT_FALSE(shortReach.notes[0].fault);

  EXPECT_TRUE(JudgeReach(ShipsAllRound(16, {}, 0), 15.0).notes.empty());
  // Without the antenna's height there is no horizon to judge by.
  EXPECT_TRUE(JudgeReach(ShipsAllRound(6, {}, 0), std::nullopt).notes.empty());
}

TEST(ReachNotes, AShortReachIsJudgedOnlyWithEnoughShipsAround) {
  TReachCounter reach;
  reach.SetOwnPosition(kOwn);
  std::int64_t nowMs = 0;
  for (std::uint32_t mmsi = 1; mmsi <= 20; ++mmsi) Confirmed(reach, 1, mmsi, Towards(mmsi % 2 * 30.0, 3), nowMs);
  // Twenty ships, but in two sectors only: a creek, not a short antenna.
  EXPECT_TRUE(JudgeReach(reach.Figures(), 15.0).notes.empty());
}

TEST(ReachNotes, ASectorShortAgainstTheOthersIsNamed) {
  const TReachJudgement blocked = JudgeReach(ShipsAllRound(16, {3, 4}, 2), std::nullopt);
  ASSERT_EQ(blocked.notes.size(), 1u);
  EXPECT_EQ(blocked.notes[0].code, "sector-short");
  EXPECT_NE(blocked.notes[0].advice.find("090, 120"), std::string::npos) << blocked.notes[0].advice;
  EXPECT_FALSE(blocked.notes[0].fault);
}

TEST(ReachNotes, ASectorWithNoShipIsNoData) {
  TReachCounter reach;
  reach.SetOwnPosition(kOwn);
  std::int64_t nowMs = 0;
  std::uint32_t mmsi = 1;
  // Ships far in four sectors, none at all in the rest.
  for (double sector : {0.0, 1.0, 2.0, 3.0})
    for (int ship = 0; ship < 3; ++ship) Confirmed(reach, 1, mmsi++, Towards(sector * 30.0, 16), nowMs);
  EXPECT_TRUE(JudgeReach(reach.Figures(), std::nullopt).notes.empty());
}

TEST(MinuteFigures, EachMinuteCountsItsOwnTraffic) {
  TMinuteCounter minutes;
  minutes.Message(1'000);
  minutes.Ship(7, 1'000);
  minutes.Message(2'000);
  minutes.Ship(7, 2'000);  // the same ship again
  minutes.ClassAReach(12.5, 3'000);
  minutes.ClassAReach(9.0, 4'000);
  minutes.BadChecksum(130'000);  // the third minute; the second heard nothing
  minutes.Ship(7, 130'000);
  const auto figures = minutes.Minutes(150'000);
  ASSERT_EQ(figures.size(), 3u);
  EXPECT_EQ(figures[0].messages, 2u);
  EXPECT_EQ(figures[0].ships, 1u);
  EXPECT_EQ(figures[0].farthestClassANm, 12.5);
  EXPECT_EQ(figures[1].messages, 0u);
  EXPECT_FALSE(figures[1].farthestClassANm);
  EXPECT_EQ(figures[2].badChecksums, 1u);
  EXPECT_EQ(figures[2].ships, 1u);
  // Minutes with nothing heard up to now still count.
  EXPECT_EQ(minutes.Minutes(300'000).size(), 5u);
}

TEST(MinuteFigures, AJumpOfYearsKeepsADayWithoutWalkingThroughIt) {
  TMinuteCounter minutes;
  minutes.Message(0);
  const std::int64_t tenYearsMs = std::int64_t{10} * 365 * 24 * 60 * kMinuteMs;
  minutes.Message(tenYearsMs);
  const auto figures = minutes.Minutes(tenYearsMs + 1);
  ASSERT_EQ(figures.size(), kMostMinutes);
  EXPECT_EQ(figures.front().messages, 0u);
  EXPECT_EQ(figures.back().messages, 1u);
  EXPECT_EQ(minutes.FirstMinute(tenYearsMs + 1), tenYearsMs / kMinuteMs - static_cast<std::int64_t>(kMostMinutes) + 1);
}

TEST(MinuteFigures, ADayIsKeptAndNoMore) {
  TMinuteCounter minutes;
  const std::int64_t twoDaysMs = 2 * 24 * 60 * kMinuteMs;
  for (std::int64_t atMs = 0; atMs < twoDaysMs; atMs += kMinuteMs) minutes.Message(atMs);
  const auto figures = minutes.Minutes(twoDaysMs);
  EXPECT_EQ(figures.size(), kMostMinutes);
  EXPECT_EQ(minutes.FirstMinute(twoDaysMs), static_cast<std::int64_t>(kMostMinutes));
  EXPECT_EQ(figures.back().messages, 1u);
}

}  // namespace
}  // namespace health
