// What the counter makes of a real receiver's recording, of a damaged line,
// of GPS sentences and of own ship's, and that its counts stay bounded.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/health/Assessment.h"
#include "app/health/HealthCounter.h"
#include "tests/health/HealthTestStreams.h"

// The tests here drive a counter with bytes and arrival times in milliseconds, then compare the
// snapshot that Figures gives for a chosen moment. The bytes come from the recordings declared
// below, defined elsewhere, or from sentences built by WithChecksum, PositionReport and Vdm. Time
// is passed in with each call, so silences, ages and stopped receivers are tested without waiting.
// Some tests hand the snapshot on to Assess and check its verdict and findings too. Each test, and
// each row of a table, starts with a fresh counter, so no count carries over from one to the next.
extern const char kAisRawMessages[];
extern const char kAis18And27[];
extern const char kHaicom305N[];
extern const char kBu353Glonass[];
extern const char kCh4711[];
extern const char kGpsdf[];
extern const char kBlumaxGps009[];

namespace health {
namespace {

TEST(HealthCounter, ARealCaptureGivesWhatAnIndependentDecoderFound) {
  // Delivered in small pieces, as a port reads, lines cut anywhere.
  const std::string capture = kAisRawMessages;
  THealthCounter counter(38400);
  // Thirteen is far shorter than a sentence, so sentences straddle deliveries and the counter has
  // to carry an unfinished line from one Feed to the next.
  constexpr std::size_t kPiece = 13;
  std::int64_t atMs = 0;
  // substr stops at the end of the capture, so the last piece may be shorter than 13 bytes without
  // a special case.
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
  // The figures agree with each other: 109 messages less 5 in parts leaves 104 single sentences,
  // and 5 messages of two parts add 10, which gives the 114 sentences. The two channels, 50 and
  // 64, add up to the same.
  EXPECT_EQ(ais.wholeMessages, 109u);
  EXPECT_EQ(ais.multiPart, 5u);
  EXPECT_EQ(ais.incomplete, 0u);
  // The index is the message type itself, so 28 entries are needed to reach type 27, and entry 0
  // stays zero. The counts set below add up to the 109 whole messages.
  std::array<std::uint64_t, 28> byType{};
  byType[1] = 75, byType[3] = 12, byType[4] = 5, byType[5] = 5, byType[18] = 4, byType[21] = 6, byType[24] = 2;
  EXPECT_EQ(ais.byType, byType);
  // These count distinct stations, not messages: the 92 messages of types 1, 3 and 5 come from 39
  // ships, and the five of type 4 from a single base station.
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
  // Index 20 lies in the payload, which starts at 14 after "!AIVDM,1,1,,A,". Swapping '0' and '1'
  // always changes the character yet keeps it a valid six-bit one, so nothing but the checksum is
  // wrong, and the length stays that of good.
  badChecksum[20] = badChecksum[20] == '0' ? '1' : '0';
  const std::string noise = "\x13\xf0garbage\r\n";
  // With its checksum and line end this comes to 138 characters, past the 82 of a standard
  // sentence, but it is still well formed.
  const std::string proprietary = WithChecksum("$PGLOR,1,STA," + std::string(120, '1'));
  // It has no line end of its own. The CR LF that opens the third delivery closes it, so the
  // counter must get through 3000 bytes without one.
  const std::string endless(3000, 'x');
  THealthCounter counter(4800);
  Feed(counter, good + badChecksum + noise, 100);
  Feed(counter, proprietary + endless, 2600);
  Feed(counter, "\r\n" + WithChecksum("!AIVDM,1,1,,A,13UX,0"), 3000);  // a bad six-bit character

  const THealthFigures figures = counter.Figures(4000);
  // All bytes delivered count, damaged or not. good is taken twice because badChecksum has the
  // same length, and the lone 2 is the CR LF that ends the endless line.
  EXPECT_EQ(figures.line.bytes, 2 * good.size() + noise.size() + proprietary.size() + endless.size() + 2 +
                                    WithChecksum("!AIVDM,1,1,,A,13UX,0").size());
  EXPECT_EQ(figures.line.sentences, 2u);
  EXPECT_EQ(figures.line.badChecksums, 1u);
  // The endless line's bytes are outside sentences too; the proprietary
  // line is a sentence, only long.
  EXPECT_EQ(figures.line.bytesOutsideSentences, badChecksum.size() + noise.size() + endless.size() + 2);
  // The proprietary line and the endless one are both too long. Only the second of them is also
  // junk, next to the noise line; the line with the wrong checksum is told by badChecksums
  // instead.
  EXPECT_EQ(figures.line.overlongLines, 2u);
  EXPECT_EQ(figures.line.junkLines, 2u);
  // Deliveries at 100, 2600 and 3000 leave gaps of 2500 and 400, and the wait from 3000 to this
  // snapshot is 1000, so the first gap is the longest.
  EXPECT_EQ(figures.line.longestSilenceMs, 2500);
  EXPECT_EQ(figures.ais.sentences, 1u);
  EXPECT_EQ(figures.ais.badFields, 1u);
  // Silence up to now counts too.
  EXPECT_EQ(counter.Figures(9000).line.longestSilenceMs, 6000);
}

TEST(HealthCounter, ASingleChannelReceiversRecordingIsSound) {
  // 276 sentences of types 18 and 27, all on channel A, a second apart.
  const std::string capture = kAis18And27;
  THealthCounter counter(38400);
  std::int64_t atMs = 0;
  for (std::size_t at = 0, end = 0; at < capture.size(); at = end) {
    end = std::min(capture.find('\n', at) + 1, capture.size());
    Feed(counter, std::string_view(capture).substr(at, end - at), atMs += 1000);
  }
  // Half a second after the last line is less than the usual gap between lines, so the receiver
  // does not look as if it had stopped.
  const THealthFigures figures = counter.Figures(atMs + 500);
  EXPECT_EQ(figures.ais.sentences, 276u);
  EXPECT_EQ(figures.ais.channelA, 276u);
  EXPECT_GT(figures.ais.byType[27], 0u);
  EXPECT_GT(figures.ais.classA.count + figures.ais.classB.count, 0u);
  const TAssessment assessment = Assess(figures);
  // Not one sentence came on channel B, and the verdict must still be good: a silent channel alone
  // is no proof of a broken receiver. Findings may be listed, but none may be a fault.
  EXPECT_EQ(assessment.verdict, TVerdict::kWorking);
  for (const TFinding& finding : assessment.findings) EXPECT_FALSE(finding.fault) << finding.code;
}

// Real GPS receivers' recordings, fed as their lines came, a tenth of a
// second apart, without the header the recording added: their own long and
// proprietary lines are no noise, and no finding of the line or the GPS is
// a fault but what each recording shows.
TEST(HealthCounter, RealGpsRecordingsRaiseNoFaultOfTheLine) {
  struct TCase {
    const char* name;
    const char* capture;
    std::vector<std::string> faults;  // what the recording shows
  };
  const TCase cases[] = {
      {"haicom-305N", kHaicom305N, {}},
      {"bu353-glonass", kBu353Glonass, {"gps-no-fix"}},  // it ends without a fix
      {"ch-4711", kCh4711, {"gps-no-fix"}},
      {"gpsdf", kGpsdf, {"bad-checksums"}},  // 46 of its $PGLOR lines fail their checksum
      {"blumax-gps009", kBlumaxGps009, {}},
  };
  for (const TCase& c : cases) {
    THealthCounter counter(38400);
    const std::string capture = c.capture;
    std::int64_t atMs = 0;
    for (std::size_t at = 0, end = 0; at < capture.size(); at = end) {
      end = std::min(capture.find('\n', at) + 1, capture.size());
      // Lines that begin with '#' are skipped, and the clock stands still for them, since atMs
      // moves on only within the call. They leave no gap that the counter could take for silence.
      if (capture[at] != '#') Feed(counter, std::string_view(capture).substr(at, end - at), atMs += 100);
    }
    const THealthFigures figures = counter.Figures(atMs + 100);
    EXPECT_TRUE(figures.gps.anyGpsSentence) << c.name;
    // The three are counts, so a sum of zero means that each of them is zero.
    EXPECT_EQ(figures.line.junkLines + figures.line.noisyLines + figures.line.noiseBytes, 0u) << c.name;
    std::vector<std::string> faults;
    // The loop may walk findings of a temporary because it is a data member: binding to it keeps
    // the whole assessment alive until the loop ends. A member function returning a reference
    // would not do that before C++23.
    for (const TFinding& finding : Assess(figures).findings)
      if (finding.fault) faults.push_back(finding.code);
    // The whole list is compared, in order, so a missing fault fails the case just as an extra one
    // does.
    EXPECT_EQ(faults, c.faults) << c.name;
  }
}

TEST(HealthCounter, AReceiverThatStopsSendingIsToldSoAndNothingElse) {
  // AIS, a base station and RMC for 60 s, then not a byte until 300 s.
  THealthCounter counter(38400);
  // The last delivery comes at 59100 ms, so the snapshot at 300000 follows almost 241 seconds of
  // silence, after a minute in which GPS and both AIS channels were heard.
  for (std::int64_t second = 0; second < 60; ++second) {
    std::string stream = WithChecksum("$GPRMC,120000.00,A,5400.0,N,01000.0,E,0.1,,181226,,,A") +
                         Vdm(PositionReport(1, 211000000 + static_cast<std::uint32_t>(second % 7)), "B");
    if (second % 10 == 0) stream += Vdm(PositionReport(4, 2110001));
    Feed(counter, stream, second * 1000 + 100);
  }
  const TAssessment assessment = Assess(counter.Figures(300000));
  EXPECT_EQ(assessment.verdict, TVerdict::kNotWorking);
  std::vector<std::string> codes;
  // Findings that are no faults are gathered as well. The fix has grown old and the ships are
  // quiet by now, but both follow from the silence and must not be reported beside it.
  for (const TFinding& finding : assessment.findings) codes.push_back(finding.code);
  EXPECT_EQ(codes, std::vector<std::string>{"receiver-stopped"});
}

TEST(HealthCounter, NoiseIsToldApartAndNoSentenceLostToIt) {
  struct TCase {
    const char* what;
    std::string stream;
    // The first three count sentences or lines, while outside counts bytes.
    std::uint64_t sentences, noisy, junk, outside;
  };
  const std::string vdm = Vdm(PositionReport(1, 240205400));
  const std::string rmc = WithChecksum("$GPRMC,120001.00,A,5400.0,N,01000.0,E,0.1,,181226,,,A");
  // Noise in front of a sentence makes the line noisy, and a line without any sentence is junk. In
  // the second row the '$' is a false start: the sentence begins at the later '!', which leaves
  // "\x13$G" as 3 bytes outside. In the fourth, 5 and 3 bytes with their line ends make 8, and a
  // bare LF ends a line too. NUL bytes are built with a count because a literal would end at the
  // first one.
  const TCase cases[] = {
      {"a byte of noise before every other sentence", vdm + "\xf8" + vdm + vdm + std::string(1, '\0') + rmc, 4, 2, 0, 2},
      {"noise and a '$' before a sentence", "\x13$G" + vdm, 1, 1, 0, 3},
      {"a line of 5000 NUL bytes", std::string(5000, '\0') + "\r\n" + vdm, 1, 0, 1, 5002},
      {"binary junk", std::string("\xff\xfe\x01\r\n\x80\x81\n") + vdm, 1, 0, 2, 8},
      {"a clean line", vdm + rmc, 2, 0, 0, 0},
  };
  for (const TCase& c : cases) {
    THealthCounter counter(38400);
    Feed(counter, c.stream, 100);
    const THealthFigures figures = counter.Figures(200);
    // The first row sends the same sentence three times at one moment, and all three count here:
    // repeats are left out of the AIS figures, not out of the line's.
    EXPECT_EQ(figures.line.sentences, c.sentences) << c.what;
    EXPECT_EQ(figures.line.noisyLines, c.noisy) << c.what;
    EXPECT_EQ(figures.line.junkLines, c.junk) << c.what;
    EXPECT_EQ(figures.line.bytesOutsideSentences, c.outside) << c.what;
    EXPECT_EQ(figures.line.badChecksums, 0u) << c.what;
  }
}

TEST(HealthCounter, TheFixIsToldByAnySentenceThatTellsOne) {
  struct TCase {
    const char* what;
    std::vector<std::string> sentences;
    // Three answers are kept apart: true for a fix, false when a sentence says there is none, and
    // no value when no sentence speaks of it.
    std::optional<bool> fix;
  };
  // Positions are in 1/10000 minute, 600000 to a degree, so 6000000 is 10 degrees and 3240000 is
  // 5.4. A second from 0 to 59 is a real time stamp; 60 to 63 are not seconds and mean no fix
  // here.
  const auto vdo = [](int type, std::int32_t longitude, std::int32_t latitude, int second) {
    return WithChecksum("!AIVDO,1,1,,," + PositionReport(type, 211000001, longitude, latitude, second) + ",0");
  };
  // A position in the sentence is not enough. Estimated, simulated and manual modes count as no
  // fix even with coordinates filled in or status A, so the mode or quality has to be read as
  // well.
  const TCase cases[] = {
      {"GNS, GLL and GSA with a fix",
       {WithChecksum("$GNGNS,120000.00,5400.0,N,01000.0,E,AAN,08,0.9,12.0,40.0,,"),
        WithChecksum("$GNGLL,5400.0,N,01000.0,E,120000.00,A,A"), WithChecksum("$GNGSA,A,3,01,02,03,,,,,,,,,,1.5,0.9,1.2")},
       true},
      {"GNS mode NNN", {WithChecksum("$GNGNS,120000.00,,,,,NNN,00,,,,,")}, false},
      {"GLL status V", {WithChecksum("$GPGLL,,,,,120000.00,V,N")}, false},
      {"GSA fix type 1", {WithChecksum("$GPGSA,A,1,,,,,,,,,,,,,,,")}, false},
      {"GGA quality 6, estimated", {WithChecksum("$GPGGA,120002.00,5400.0,N,01000.0,E,6,00,,,M,,M,,")}, false},
      {"GGA quality 8, a simulator", {WithChecksum("$GPGGA,120002.00,5400.0,N,01000.0,E,8,00,,,M,,M,,")}, false},
      {"RMC A in mode E, estimated",
       {WithChecksum("$GPRMC,120001.00,A,5400.0,N,01000.0,E,0.1,,181226,,,E")}, false},
      {"GLL A in mode M, manual", {WithChecksum("$GPGLL,5400.0,N,01000.0,E,120000.00,A,M")}, false},
      {"a maker's own $PGRMC is no RMC", {WithChecksum("$PGRMC,1,2,3")}, std::nullopt},
      {"own ship's position in VDO", {vdo(1, 6000000, 3240000, 12)}, true},
      {"own ship's class B position in VDO", {vdo(18, -6000000, -3240000, 59)}, true},
      {"own ship's position not available", {vdo(1, 181 * 600000, 91 * 600000, 60)}, false},
      {"own ship's time stamp not available", {vdo(1, 6000000, 3240000, 63)}, false},
  };
  for (const TCase& c : cases) {
    THealthCounter counter(38400);
    for (const std::string& sentence : c.sentences) Feed(counter, sentence, 1000);
    const THealthFigures figures = counter.Figures(1500);
    EXPECT_EQ(figures.gps.fix, c.fix) << c.what;
    EXPECT_EQ(figures.gps.lastFixAgeMs.has_value(), c.fix.value_or(false)) << c.what;
    // Own ship's VDO rows have a value too, so a VDO position report counts as a GPS sentence
    // although it is AIS.
    EXPECT_EQ(figures.gps.anyGpsSentence, c.fix.has_value()) << c.what;
    if (!c.fix) continue;
    for (const TFinding& finding : Assess(figures).findings) EXPECT_NE(finding.code, "no-gps") << c.what;
  }
}

TEST(HealthCounter, ReadableAisOnAnyChannelAndLongSingleSentences) {
  THealthCounter counter(38400);
  for (int i = 0; i < 200; ++i) {
    // Each report has an MMSI of its own, so none can be taken for a repeat of an earlier one. Two
    // hundred rounds with one on C and one on D give the 400 expected below.
    Feed(counter, Vdm(PositionReport(1, 211000000 + static_cast<std::uint32_t>(i)), "C"), i * 500);
    Feed(counter, Vdm(PositionReport(1, 212000000 + static_cast<std::uint32_t>(i)), "D"), i * 500 + 250);
  }
  // A type 5 in one sentence, 71 six-bit characters: past 82 with its fields.
  Feed(counter, Vdm("53R=aR800001=SC?7@1HE8LTp40000000000000l0`?2453a052Dm23B@@000000000000000"), 100000);
  const TAisFigures ais = counter.Figures(100500).ais;
  EXPECT_EQ(ais.channelOther, 400u);
  EXPECT_EQ(ais.wholeMessages, 401u);
  EXPECT_EQ(ais.byType[5], 1u);
  EXPECT_EQ(ais.badFields, 0u);
}

TEST(HealthCounter, GpsFixIsReadFromRmcAndGga) {
  THealthCounter counter(38400);
  Feed(counter, WithChecksum("$GPRMC,120000.00,V,,,,,,,181226,,,N"), 1000);
  EXPECT_EQ(counter.Figures(1000).gps.rmcStatus, 'V');
  EXPECT_FALSE(counter.Figures(1000).gps.lastFixAgeMs);

  Feed(counter, WithChecksum("$GNRMC,120001.00,A,5400.0,N,01000.0,E,0.1,,181226,,,A"), 2000);
  Feed(counter, WithChecksum("$GPGGA,120002.00,5400.0,N,01000.0,E,1,08,0.9,12.0,M,40.0,M,,"), 3000);
  // A GSV speaks of satellites in view, not of a fix, so it must not make the fix look newer: the
  // age at 7000 is counted from the GGA at 3000, which gives 4000.
  Feed(counter, WithChecksum("$GPGSV,1,1,00"), 3500);
  const TGpsFigures gps = counter.Figures(7000).gps;
  EXPECT_TRUE(gps.anyGpsSentence);
  // The first RMC and the GGA came from GP and the second RMC from GN. Talkers are gathered over
  // the whole run, not replaced by the latest.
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
  // The field holds "00", which is a value and replaces the 8.
  EXPECT_EQ(lost.satellites, 0);
  EXPECT_EQ(lost.hdop, 0.9);  // an empty field leaves the last value
  // The sentence at 8000 carries no fix, so the age still runs from 3000 to 9000.
  EXPECT_EQ(lost.lastFixAgeMs, 6000);
}

TEST(HealthCounter, OwnShipIsToldButNotCountedAmongShipsHeard) {
  THealthCounter counter(38400);
  Feed(counter, WithChecksum("!AIVDO,1,1,,," + PositionReport(1, 211000001) + ",0"), 100);
  Feed(counter, Vdm(PositionReport(1, 211000002)), 200);
  const TAisFigures ais = counter.Figures(300).ais;
  EXPECT_EQ(ais.ownShipSentences, 1u);
  EXPECT_EQ(ais.ownShipMmsi, 211000001u);
  // Own ship's sentence counts as an AIS sentence, but not as a whole message or a ship. A
  // receiver that hears nobody else can therefore not pass for one that hears traffic.
  EXPECT_EQ(ais.sentences, 2u);
  EXPECT_EQ(ais.wholeMessages, 1u);
  EXPECT_EQ(ais.classA.count, 1u);
}

TEST(HealthCounter, StationsAreCountedByKindBeaconsByTheirMmsi) {
  struct TCase {
    int type;
    std::uint32_t mmsi;
    // A pointer to member lets each row name the figure it expects to rise.
    TDistinctCount TAisFigures::*kind;
  };
  // The MMSI outranks the message type where it tells the kind: 970, 972 and 974 are the beacons,
  // 99 an aid, 98 a craft, 111 an aircraft in search and rescue. 2110001 is 002110001 in nine
  // digits, a base station, even when heard in a type 24. An ordinary ship's number leaves the
  // choice to the type.
  const TCase cases[] = {
      {1, 211000001, &TAisFigures::classA},       {2, 211000001, &TAisFigures::classA},
      {3, 211000001, &TAisFigures::classA},       {18, 211000001, &TAisFigures::classB},
      {19, 211000001, &TAisFigures::classB},      {4, 2110001, &TAisFigures::baseStations},
      {21, 992110001, &TAisFigures::aids},        {9, 111211001, &TAisFigures::searchAndRescue},
      {1, 970123456, &TAisFigures::sart},         {1, 972123456, &TAisFigures::mob},
      {14, 974123456, &TAisFigures::epirb},       {27, 211000001, &TAisFigures::classA},
      {24, 2110001, &TAisFigures::baseStations},  {1, 992110001, &TAisFigures::aids},
      {18, 982110001, &TAisFigures::craft},       {1, 111211001, &TAisFigures::searchAndRescue},
  };
  for (const TCase& c : cases) {
    THealthCounter counter(38400);
    Feed(counter, Vdm(PositionReport(c.type, c.mmsi)), 100);
    Feed(counter, Vdm(PositionReport(c.type, c.mmsi)), 200);  // the same station again
    const TAisFigures ais = counter.Figures(300).ais;
    // The parentheses are needed, since .count binds tighter than the .* before it.
    EXPECT_EQ((ais.*c.kind).count, 1u) << c.type << " " << c.mmsi;
    const std::size_t all = ais.classA.count + ais.classB.count + ais.baseStations.count + ais.aids.count +
                            ais.searchAndRescue.count + ais.sart.count + ais.mob.count + ais.epirb.count +
                            ais.craft.count;
    // The sum shows that the station was not entered under a second kind as well.
    EXPECT_EQ(all, 1u) << c.type << " " << c.mmsi;
  }
}

TEST(HealthCounter, AStationHeardInTwoTypesCountsOnce) {
  THealthCounter counter(38400);
  Feed(counter, Vdm(PositionReport(1, 211000001)), 100);
  Feed(counter, Vdm(PositionReport(18, 211000001)), 200);
  const TAisFigures ais = counter.Figures(300).ais;
  // Only the sum is checked, so the test leaves open which of the two classes keeps the ship.
  EXPECT_EQ(ais.classA.count + ais.classB.count, 1u);
}

TEST(HealthCounter, DistinctStationsAreCountedUpToTheLimitThenMore) {
  THealthCounter counter(38400);
  std::string stream;
  // The MMSIs run on by one, so all stations are distinct and five more than the limit.
  for (std::uint32_t i = 0; i < kMostDistinct + 5; ++i) stream += Vdm(PositionReport(1, 211000000 + i));
  Feed(counter, stream, 100);
  const TAisFigures ais = counter.Figures(200).ais;
  EXPECT_EQ(ais.wholeMessages, kMostDistinct + 5);
  // The count of stations stops at the limit and more tells that there were others, while the
  // count of messages goes on. Memory stays bounded however many ships are heard.
  EXPECT_EQ(ais.classA.count, kMostDistinct);
  EXPECT_TRUE(ais.classA.more);
}

}  // namespace
}  // namespace health
