// What the counter makes of a real receiver's recording, of a damaged line,
// of GPS sentences and of own ship's, and that its counts stay bounded.
#include <gtest/gtest.h>

#include <string>

#include "app/health/HealthCounter.h"
#include "tests/health/HealthTestStreams.h"

extern const char kAisRawMessages[];

namespace health {
namespace {

TEST(HealthCounter, ARealCaptureGivesWhatAnIndependentDecoderFound) {
  // Delivered in small pieces, as a port reads, lines cut anywhere.
  const std::string capture = kAisRawMessages;
  THealthCounter counter(38400);
  constexpr std::size_t kPiece = 13;
  std::int64_t atMs = 0;
  for (std::size_t at = 0; at < capture.size(); at += kPiece)
    Feed(counter, std::string_view(capture).substr(at, kPiece), atMs += 5);
  const THealthFigures figures = counter.Figures(atMs);

  EXPECT_EQ(figures.line.sentences, 114u);
  EXPECT_EQ(figures.line.badChecksums, 0u);
  const TAisFigures& ais = figures.ais;
  EXPECT_EQ(ais.sentences, 114u);
  EXPECT_EQ(ais.badFields, 0u);
  EXPECT_EQ(ais.channelA, 50u);
  EXPECT_EQ(ais.channelB, 64u);
  EXPECT_EQ(ais.wholeMessages, 109u);
  EXPECT_EQ(ais.multiPart, 5u);
  EXPECT_EQ(ais.incomplete, 0u);
  std::array<std::uint64_t, 28> byType{};
  byType[1] = 75, byType[3] = 12, byType[4] = 5, byType[5] = 5, byType[18] = 4, byType[21] = 6, byType[24] = 2;
  EXPECT_EQ(ais.byType, byType);
  EXPECT_EQ(ais.classA.count, 39u);
  EXPECT_EQ(ais.classB.count, 4u);
  EXPECT_EQ(ais.baseStations.count, 1u);
  EXPECT_EQ(ais.aids.count, 6u);
  EXPECT_EQ(ais.searchAndRescue.count + ais.sart.count + ais.mob.count + ais.epirb.count, 0u);
  EXPECT_EQ(ais.ownShipSentences, 0u);
  EXPECT_FALSE(ais.ownShipMmsi);
  EXPECT_FALSE(figures.gps.anyGpsSentence);
}

TEST(HealthCounter, DamagedLinesAreToldApart) {
  const std::string good = Vdm(PositionReport(1, 240205400));
  std::string badChecksum = good;
  badChecksum[20] = badChecksum[20] == '0' ? '1' : '0';
  const std::string noise = "\x13\xf0garbage\r\n";
  const std::string proprietary = WithChecksum("$PGLOR,1,STA," + std::string(120, '1'));
  const std::string endless(3000, 'x');
  THealthCounter counter(4800);
  Feed(counter, good + badChecksum + noise, 100);
  Feed(counter, proprietary + endless, 2600);
  Feed(counter, "\r\n" + WithChecksum("!AIVDM,1,1,,A,13UX,0"), 3000);  // a bad six-bit character

  const THealthFigures figures = counter.Figures(4000);
  EXPECT_EQ(figures.line.bytes, 2 * good.size() + noise.size() + proprietary.size() + endless.size() + 2 +
                                    WithChecksum("!AIVDM,1,1,,A,13UX,0").size());
  EXPECT_EQ(figures.line.sentences, 2u);
  EXPECT_EQ(figures.line.badChecksums, 1u);
  EXPECT_EQ(figures.line.bytesOutsideSentences, badChecksum.size() + noise.size());
  EXPECT_EQ(figures.line.overlongLines, 2u);
  EXPECT_EQ(figures.line.longestSilenceMs, 2500);
  EXPECT_EQ(figures.ais.sentences, 1u);
  EXPECT_EQ(figures.ais.badFields, 1u);
  // Silence up to now counts too.
  EXPECT_EQ(counter.Figures(9000).line.longestSilenceMs, 6000);
}

TEST(HealthCounter, GpsFixIsReadFromRmcAndGga) {
  THealthCounter counter(38400);
  Feed(counter, WithChecksum("$GPRMC,120000.00,V,,,,,,,181226,,,N"), 1000);
  EXPECT_EQ(counter.Figures(1000).gps.rmcStatus, 'V');
  EXPECT_FALSE(counter.Figures(1000).gps.lastFixAgeMs);

  Feed(counter, WithChecksum("$GNRMC,120001.00,A,5400.0,N,01000.0,E,0.1,,181226,,,A"), 2000);
  Feed(counter, WithChecksum("$GPGGA,120002.00,5400.0,N,01000.0,E,1,08,0.9,12.0,M,40.0,M,,"), 3000);
  Feed(counter, WithChecksum("$GPGSV,1,1,00"), 3500);
  const TGpsFigures gps = counter.Figures(7000).gps;
  EXPECT_TRUE(gps.anyGpsSentence);
  EXPECT_EQ(gps.talkers, (std::set<std::string>{"GN", "GP"}));
  EXPECT_EQ(gps.rmcStatus, 'A');
  EXPECT_EQ(gps.ggaQuality, 1);
  EXPECT_EQ(gps.satellites, 8);
  EXPECT_EQ(gps.hdop, 0.9);
  EXPECT_EQ(gps.lastFixAgeMs, 4000);

  // A GGA without a fix is the last word, and the fix ages.
  Feed(counter, WithChecksum("$GPGGA,120003.00,,,,,0,00,,,M,,M,,"), 8000);
  const TGpsFigures lost = counter.Figures(9000).gps;
  EXPECT_EQ(lost.ggaQuality, 0);
  EXPECT_EQ(lost.satellites, 0);
  EXPECT_EQ(lost.hdop, 0.9);  // an empty field leaves the last value
  EXPECT_EQ(lost.lastFixAgeMs, 6000);
}

TEST(HealthCounter, OwnShipIsToldButNotCountedAmongShipsHeard) {
  THealthCounter counter(38400);
  Feed(counter, WithChecksum("!AIVDO,1,1,,," + PositionReport(1, 211000001) + ",0"), 100);
  Feed(counter, Vdm(PositionReport(1, 211000002)), 200);
  const TAisFigures ais = counter.Figures(300).ais;
  EXPECT_EQ(ais.ownShipSentences, 1u);
  EXPECT_EQ(ais.ownShipMmsi, 211000001u);
  EXPECT_EQ(ais.sentences, 2u);
  EXPECT_EQ(ais.wholeMessages, 1u);
  EXPECT_EQ(ais.classA.count, 1u);
}

TEST(HealthCounter, StationsAreCountedByKindBeaconsByTheirMmsi) {
  struct TCase {
    int type;
    std::uint32_t mmsi;
    TDistinctCount TAisFigures::*kind;
  };
  const TCase cases[] = {
      {1, 211000001, &TAisFigures::classA},       {2, 211000001, &TAisFigures::classA},
      {3, 211000001, &TAisFigures::classA},       {18, 211000001, &TAisFigures::classB},
      {19, 211000001, &TAisFigures::classB},      {4, 2110001, &TAisFigures::baseStations},
      {21, 992110001, &TAisFigures::aids},        {9, 111211001, &TAisFigures::searchAndRescue},
      {1, 970123456, &TAisFigures::sart},         {1, 972123456, &TAisFigures::mob},
      {14, 974123456, &TAisFigures::epirb},
  };
  for (const TCase& c : cases) {
    THealthCounter counter(38400);
    Feed(counter, Vdm(PositionReport(c.type, c.mmsi)), 100);
    Feed(counter, Vdm(PositionReport(c.type, c.mmsi)), 200);  // the same station again
    const TAisFigures ais = counter.Figures(300).ais;
    EXPECT_EQ((ais.*c.kind).count, 1u) << c.type << " " << c.mmsi;
    const std::size_t all = ais.classA.count + ais.classB.count + ais.baseStations.count + ais.aids.count +
                            ais.searchAndRescue.count + ais.sart.count + ais.mob.count + ais.epirb.count;
    EXPECT_EQ(all, 1u) << c.type << " " << c.mmsi;
  }
}

TEST(HealthCounter, DistinctStationsAreCountedUpToTheLimitThenMore) {
  THealthCounter counter(38400);
  std::string stream;
  for (std::uint32_t i = 0; i < kMostDistinct + 5; ++i) stream += Vdm(PositionReport(1, 211000000 + i));
  Feed(counter, stream, 100);
  const TAisFigures ais = counter.Figures(200).ais;
  EXPECT_EQ(ais.wholeMessages, kMostDistinct + 5);
  EXPECT_EQ(ais.classA.count, kMostDistinct);
  EXPECT_TRUE(ais.classA.more);
}

}  // namespace
}  // namespace health
