// Installations as figures, each judged: its verdict and its findings.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/health/Assessment.h"

namespace health {
namespace {

// Eight minutes at 38400 baud on a working installation: ships and a base
// station on both channels, a GPS with a fresh fix.
THealthFigures Working() {
  // The base that the cases below change. It must earn no finding by itself, or that finding would
  // turn up in cases that do not expect it; the case called "working" checks this. Fields not set
  // here keep their defaults.
  THealthFigures figures;
  figures.baud = 38400;
  // Past the 7 minutes the advice asks for, so that these figures get a verdict even without AIS;
  // the cases at 6.5 min and 12 s get not-enough-yet instead.
  figures.listenedMs = 8 * 60 * 1000;
  // At ten bits a byte, 38400 baud carries 3840 bytes a second, 1843200 in 480 s. 60000 are about
  // 3% of that, far from a full line.
  figures.line.bytes = 60000;
  figures.line.sentences = 1200;
  figures.ais.sentences = 900;
  // 880 messages, 20 of them in two sentences, make 860 + 40 = 900 sentences, which is also the
  // two channels' 450 + 450.
  figures.ais.wholeMessages = 880;
  figures.ais.multiPart = 20;
  figures.ais.channelA = 450;
  figures.ais.channelB = 450;
  figures.ais.classA = {30, false};
  figures.ais.classB = {4, false};
  figures.ais.baseStations = {1, false};
  figures.ais.lastMessageAgeMs = 500;
  figures.ais.lastShoreStationAgeMs = 4000;
  figures.ais.lastBaseStationAgeMs = 4000;
  // One base station report every 10 s over 480 s.
  figures.ais.byType[4] = 48;
  figures.line.lastByteAgeMs = 100;
  figures.line.longestGapMs = 900;
  figures.gps.anyGpsSentence = true;
  figures.gps.fix = true;
  figures.gps.talkers = {"GP"};
  figures.gps.rmcStatus = 'A';
  figures.gps.ggaQuality = 1;
  figures.gps.lastFixAgeMs = 600;
  return figures;
}

// Leaves the sentences that are not AIS: 1200 less 900 is 300. It clears the AIS figures as a
// whole, so a case that sets some of its own must call it first.
void NoAis(THealthFigures& f) {
  f.ais = {};
  f.line.sentences = 300;
}

TEST(Assessment, InstallationsAreJudged) {
  struct TCase {
    const char* what;
    // A std::function, not a plain function pointer, because the cases built on stoppedAt60Of300
    // capture it.
    std::function<void(THealthFigures&)> change;
    TVerdict verdict;
    // The whole list in the order reported; an empty one means that no finding may appear.
    std::vector<std::string> codes;
  };
  // A receiver that sent AIS, a base station and RMC for 60 s, then not a
  // byte until 300 s.
  const auto stoppedAt60Of300 = [](THealthFigures& f) {
    f.listenedMs = 300000;
    // The last byte came at 300 - 240 = 60 s, and the ages below put the last message at 59.5 s,
    // the base station at 55 s and the fix at 59.1 s. Old as they are, they must not add
    // ais-stopped or gps-fix-old: receiver-stopped already explains them.
    f.line.lastByteAgeMs = 240000;
    // After gaps of at most 1 s, 240 s of silence is a stop. The quiet line below ends in 60 s of
    // silence after gaps of 50 s, and is not judged stopped.
    f.line.longestGapMs = 1000;
    f.ais.lastMessageAgeMs = 240500;
    f.ais.lastBaseStationAgeMs = 245000;
    f.ais.byType[4] = 6;
    f.gps.lastFixAgeMs = 240900;
  };
  // By themselves no-gps, no-ships, one-channel and duplicates are notes and leave the verdict at
  // kWorking. A full line is judged by its share of what the baud rate carries: 192000 bytes of
  // the 230400 that 4800 baud allows in 480 s are 83% and reported, while 9000 of 9600 in 20 s,
  // though 94%, are too short a sample.
  const TCase cases[] = {
      {"a receiver that stops sending", stoppedAt60Of300, TVerdict::kNotWorking, {"receiver-stopped"}},
      {"a receiver that stops sending, its GPS without a fix before",
       [&](THealthFigures& f) { stoppedAt60Of300(f); f.gps.fix = false; }, TVerdict::kNotWorking,
       {"receiver-stopped", "gps-no-fix"}},
      {"a receiver that stops sending before any AIS",
       [&](THealthFigures& f) { stoppedAt60Of300(f); NoAis(f); }, TVerdict::kNotWorking, {"receiver-stopped"}},
      {"a quiet line without GPS, whose gaps are long anyway",
       [](THealthFigures& f) { f.line.lastByteAgeMs = 60000; f.line.longestGapMs = 50000; f.gps = {}; },
       TVerdict::kWorking, {"no-gps"}},
      {"a few seconds quiet", [](THealthFigures& f) { f.line.lastByteAgeMs = 6000; }, TVerdict::kWorking, {}},
      {"noise before every other sentence",
       [](THealthFigures& f) { f.line.noisyLines = 600; f.line.bytesOutsideSentences = f.line.noiseBytes = 600; },
       TVerdict::kWorkingWithFindings, {"line-noise"}},
      {"a line of 5000 NUL bytes",
       [](THealthFigures& f) {
         // A single junk line, fewer than the two of the next case, which earn nothing: a count of
         // junk lines alone could not tell the two cases apart.
         f.line.junkLines = 1;
         f.line.overlongLines = 1;
         // Both are set here, but noiseBytes makes the difference: the case of damaged sentences
         // has the same 5000 bytes outside sentences, leaves noiseBytes alone and expects no
         // line-noise.
         f.line.bytesOutsideSentences = f.line.noiseBytes = 5000;
         // The noise is part of the line's bytes: 5000 of 65000, about 8%.
         f.line.bytes += 5000;
       },
       TVerdict::kWorkingWithFindings, {"line-noise"}},
      {"two lines of noise when plugging in",
       [](THealthFigures& f) { f.line.junkLines = 2; f.line.bytesOutsideSentences = f.line.noiseBytes = 40; },
       TVerdict::kWorking, {}},
      {"damaged sentences' bytes are no noise",
       [](THealthFigures& f) { f.line.badChecksums = 2; f.line.bytesOutsideSentences = 5000; f.line.bytes += 5000; },
       TVerdict::kWorking, {}},
      {"AIS that came but could not be read",
       [](THealthFigures& f) { NoAis(f); f.ais.badFields = 400; f.listenedMs = 200000; }, TVerdict::kNotWorking,
       {"ais-unreadable"}},
      {"one aid to navigation heard twice in 6.5 min",
       [](THealthFigures& f) {
         NoAis(f);
         f.listenedMs = 390000;
         // Two messages, one on each channel, are enough for kWorking at 6.5 min, where none at
         // all gives not-enough-yet.
         f.ais.wholeMessages = 2;
         f.ais.byType[21] = 2;
         f.ais.aids = {1, false};
         f.ais.channelA = 1;
         f.ais.channelB = 1;
         // 185 s of silence is no stop when only two messages came in 390 s; on the busy
         // installation 4 minutes are.
         f.ais.lastMessageAgeMs = 185000;
         f.ais.lastShoreStationAgeMs = 185000;
       },
       TVerdict::kWorking, {}},
      {"no AIS in 6.5 min is not yet a verdict", [](THealthFigures& f) { NoAis(f); f.listenedMs = 390000; },
       TVerdict::kNotEnoughYet, {"not-enough-yet"}},
      {"a harbour at night: its base station, a GPS fix, no ship",
       [](THealthFigures& f) { f.ais.classA = {}; f.ais.classB = {}; f.ais.lastMessageAgeMs = 5000; },
       TVerdict::kWorking, {"no-ships"}},
      {"aids heard, then stopped for 8 minutes: no no-ships beside it",
       [](THealthFigures& f) {
         f.listenedMs = 20 * 60000;
         f.ais.classA = {};
         f.ais.classB = {};
         // The base station's reports and its count go together; with either left, the figures
         // would still tell of a station besides the aids.
         f.ais.byType[4] = 0;
         f.ais.baseStations = {};
         f.ais.aids = {2, false};
         // The last message came 12 minutes into the 20. No ship was heard either, but only the
         // stop is to be told.
         f.ais.lastMessageAgeMs = 8 * 60000;
       },
       TVerdict::kWorkingWithFindings, {"ais-stopped"}},
      {"every sentence twice: a note", [](THealthFigures& f) { f.ais.duplicates = 900; }, TVerdict::kWorking,
       {"duplicates"}},
      {"working", [](THealthFigures&) {}, TVerdict::kWorking, {}},
      {"a few damaged lines", [](THealthFigures& f) { f.line.badChecksums = 2; }, TVerdict::kWorking, {}},
      {"damaged lines", [](THealthFigures& f) { f.line.badChecksums = 30; }, TVerdict::kWorkingWithFindings,
       {"bad-checksums"}},
      {"a full line at 4800", [](THealthFigures& f) { f.baud = 4800; f.line.bytes = 480 * 400; },
       TVerdict::kWorkingWithFindings, {"line-nearly-full"}},
      {"a busy minute at 4800 is not yet judged full",
       [](THealthFigures& f) { f.baud = 4800; f.listenedMs = 20000; f.line.bytes = 20 * 450; }, TVerdict::kWorking, {}},
      {"no AIS, GPS with a fix", NoAis, TVerdict::kNotWorking, {"no-ais"}},
      {"no AIS yet after 12 s", [](THealthFigures& f) { NoAis(f); f.listenedMs = 12000; }, TVerdict::kNotEnoughYet,
       {"not-enough-yet"}},
      {"ships heard within 12 s", [](THealthFigures& f) { f.listenedMs = 12000; f.line.bytes = 2000; },
       TVerdict::kWorking, {}},
      {"AIS heard, then stopped",
       [](THealthFigures& f) { f.ais.lastMessageAgeMs = 4 * 60000; f.ais.lastShoreStationAgeMs = 4 * 60000; },
       TVerdict::kWorkingWithFindings, {"ais-stopped"}},
      {"a base station but no ship: a note",
       [](THealthFigures& f) { f.ais.classA = {}; f.ais.classB = {}; }, TVerdict::kWorking, {"no-ships"}},
      {"only channel B: a note", [](THealthFigures& f) { f.ais.channelA = 0; }, TVerdict::kWorking, {"one-channel"}},
      {"only channel B, too few to tell",
       [](THealthFigures& f) { f.ais.channelA = 0; f.ais.channelB = 12; }, TVerdict::kWorking, {}},
      {"incomplete messages", [](THealthFigures& f) { f.ais.incomplete = 4; }, TVerdict::kWorkingWithFindings,
       {"incomplete-messages"}},
      {"GPS without a fix",
       [](THealthFigures& f) { f.gps.fix = false; f.gps.lastFixAgeMs.reset(); },
       TVerdict::kWorkingWithFindings, {"gps-no-fix"}},
      {"GPS fix lost since", [](THealthFigures& f) { f.gps.fix = false; }, TVerdict::kWorkingWithFindings,
       {"gps-no-fix"}},
      {"GPS fix too old", [](THealthFigures& f) { f.gps.lastFixAgeMs = 60000; }, TVerdict::kWorkingWithFindings,
       {"gps-fix-old"}},
      {"no GPS: told, no fault", [](THealthFigures& f) { f.gps = {}; }, TVerdict::kWorking, {"no-gps"}},
      {"damaged lines and lost parts",
       [](THealthFigures& f) { f.line.badChecksums = 30; f.ais.incomplete = 4; }, TVerdict::kWorkingWithFindings,
       {"incomplete-messages", "bad-checksums"}},
      {"not a byte while listening", [](THealthFigures& f) { NoAis(f); f.line = {}; f.gps = {}; }, TVerdict::kNotWorking,
       {"no-bytes", "no-gps"}},
      {"bytes but no sentence while listening",
       [](THealthFigures& f) { NoAis(f); f.line.sentences = 0; f.gps = {}; }, TVerdict::kNotWorking,
       {"no-nmea", "no-gps"}},
      {"no AIS and no GPS", [](THealthFigures& f) { NoAis(f); f.gps = {}; }, TVerdict::kNotWorking,
       {"no-ais", "no-gps"}},
  };
  for (const TCase& c : cases) {
    // Fresh figures for each case, so that no change reaches the next.
    THealthFigures figures = Working();
    c.change(figures);
    const TAssessment assessment = Assess(figures);
    EXPECT_EQ(assessment.verdict, c.verdict) << c.what;
    std::vector<std::string> codes;
    for (const TFinding& finding : assessment.findings) {
      codes.push_back(finding.code);
      EXPECT_FALSE(finding.advice.empty()) << c.what;
      // Advice must stay on one line.
      EXPECT_EQ(finding.advice.find('\n'), std::string::npos) << c.what;
    }
    // Order counts as well: lost parts come before bad checksums, and the GPS's findings after
    // those on AIS or the line.
    EXPECT_EQ(codes, c.codes) << c.what;
  }
}

TEST(Assessment, AdviceSaysWhatToDo) {
  struct TCase {
    const char* what;
    std::function<void(THealthFigures&)> change;
    // A part of the advice, looked for in the advice of all findings joined, so a case does not
    // fix which finding says it.
    std::string said;
  };
  // Damaged sentences count on top of the 1200 good ones: 25 of 1225 are 2.04%, shown as 2.0%, and
  // 300 of 1500 are 20%. Dividing by 1200 alone would give 2.1% and 25%.
  const TCase cases[] = {
      {"a full line at 4800 is set faster", [](THealthFigures& f) { f.baud = 4800; f.line.bytes = 480 * 400; },
       "Set the receiver's output to 38400 baud"},
      {"no AIS though the GPS has a fix", NoAis, "though the GPS has a fix"},
      {"no AIS yet says how long to listen", [](THealthFigures& f) { NoAis(f); f.listenedMs = 12000; },
       "listen at least 7 minutes"},
      {"no AIS yet says what a minute of silence means", [](THealthFigures& f) { NoAis(f); f.listenedMs = 70000; },
       "in a harbour or on a busy coast a minute without AIS already points at the VHF antenna"},
      {"a base station that stops points at the antenna",
       [](THealthFigures& f) { f.ais.lastMessageAgeMs = 4 * 60000; f.ais.lastBaseStationAgeMs = 4 * 60000; },
       "has likely failed"},
      {"ships that stop may have sailed away",
       [](THealthFigures& f) { f.ais.lastMessageAgeMs = 450000; f.ais.byType[4] = 0; },
       "sailed out of range"},
      {"a share just past 2% is not shown as 2%", [](THealthFigures& f) { f.line.badChecksums = 25; },
       "25 sentences (2.0%)"},
      {"a share past 10% in whole percent", [](THealthFigures& f) { f.line.badChecksums = 300; }, "(20%)"},
      {"6.5 minutes are not 7", [](THealthFigures& f) { f.ais.lastMessageAgeMs = 390000; }, "for 6.5 min"},
      {"one channel: both readings said", [](THealthFigures& f) { f.ais.channelA = 0; },
       "fine for a single-channel receiver; on a two-channel receiver, the other channel's path has a fault"},
      {"a receiver that stopped: its supply, the cable, the adapter",
       [](THealthFigures& f) { f.line.lastByteAgeMs = 240000; },
       "the receiver stopped sending; check its power supply, the data cable and the adapter"},
  };
  for (const TCase& c : cases) {
    THealthFigures figures = Working();
    c.change(figures);
    std::string advice;
    // The loop binds to a member of the temporary assessment, which keeps the whole of it alive
    // until the loop ends. A function returning a reference to the findings would not do so before
    // C++23.
    for (const TFinding& finding : Assess(figures).findings) advice += finding.advice;
    EXPECT_NE(advice.find(c.said), std::string::npos) << c.what << ": " << advice;
  }
  // The two failures found before listening, under the codes the console
  // reports.
  EXPECT_EQ(NoBytesFinding().code, "no-bytes");
  EXPECT_NE(NoBytesFinding().advice.find("pin 2"), std::string::npos);
  // The same code that Assess gives for bytes without a sentence, so the failure has one name
  // whether it is found before or while listening.
  EXPECT_EQ(NoNmeaFinding().code, "no-nmea");
  EXPECT_NE(NoNmeaFinding().advice.find("RS-422"), std::string::npos);
}

}  // namespace
}  // namespace health
