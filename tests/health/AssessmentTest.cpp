// Installations as figures, each judged: its verdict and its findings.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/health/Assessment.h"

namespace health {
namespace {

// Five minutes at 38400 baud on a working installation: ships and a base
// station on both channels, a GPS with a fresh fix.
THealthFigures Working() {
  THealthFigures figures;
  figures.baud = 38400;
  figures.listenedMs = 5 * 60 * 1000;
  figures.line.bytes = 60000;
  figures.line.sentences = 1200;
  figures.ais.sentences = 900;
  figures.ais.wholeMessages = 880;
  figures.ais.multiPart = 20;
  figures.ais.channelA = 450;
  figures.ais.channelB = 450;
  figures.ais.classA = {30, false};
  figures.ais.classB = {4, false};
  figures.ais.baseStations = {1, false};
  figures.ais.lastMessageAgeMs = 500;
  figures.ais.lastShoreStationAgeMs = 4000;
  figures.gps.anyGpsSentence = true;
  figures.gps.talkers = {"GP"};
  figures.gps.rmcStatus = 'A';
  figures.gps.ggaQuality = 1;
  figures.gps.lastFixAgeMs = 600;
  return figures;
}

void NoAis(THealthFigures& f) {
  f.ais = {};
  f.line.sentences = 300;
}

TEST(Assessment, InstallationsAreJudged) {
  struct TCase {
    const char* what;
    std::function<void(THealthFigures&)> change;
    TVerdict verdict;
    std::vector<std::string> codes;
  };
  const TCase cases[] = {
      {"working", [](THealthFigures&) {}, TVerdict::kWorking, {}},
      {"a few damaged lines", [](THealthFigures& f) { f.line.badChecksums = 2; }, TVerdict::kWorking, {}},
      {"damaged lines", [](THealthFigures& f) { f.line.badChecksums = 30; }, TVerdict::kWorkingWithFindings,
       {"bad-checksums"}},
      {"a full line at 4800", [](THealthFigures& f) { f.baud = 4800; f.line.bytes = 300 * 400; },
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
      {"a base station but no ship",
       [](THealthFigures& f) { f.ais.classA = {}; f.ais.classB = {}; }, TVerdict::kWorkingWithFindings, {"no-ships"}},
      {"only channel B", [](THealthFigures& f) { f.ais.channelA = 0; }, TVerdict::kWorkingWithFindings,
       {"one-channel"}},
      {"only channel B, too few to tell",
       [](THealthFigures& f) { f.ais.channelA = 0; f.ais.channelB = 12; }, TVerdict::kWorking, {}},
      {"incomplete messages", [](THealthFigures& f) { f.ais.incomplete = 4; }, TVerdict::kWorkingWithFindings,
       {"incomplete-messages"}},
      {"GPS without a fix",
       [](THealthFigures& f) { f.gps.rmcStatus = 'V'; f.gps.ggaQuality = 0; f.gps.lastFixAgeMs.reset(); },
       TVerdict::kWorkingWithFindings, {"gps-no-fix"}},
      {"GPS fix lost since", [](THealthFigures& f) { f.gps.rmcStatus = 'V'; }, TVerdict::kWorkingWithFindings,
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
    THealthFigures figures = Working();
    c.change(figures);
    const TAssessment assessment = Assess(figures);
    EXPECT_EQ(assessment.verdict, c.verdict) << c.what;
    std::vector<std::string> codes;
    for (const TFinding& finding : assessment.findings) {
      codes.push_back(finding.code);
      EXPECT_FALSE(finding.advice.empty()) << c.what;
      EXPECT_EQ(finding.advice.find('\n'), std::string::npos) << c.what;
    }
    EXPECT_EQ(codes, c.codes) << c.what;
  }
}

TEST(Assessment, AdviceSaysWhatToDo) {
  struct TCase {
    const char* what;
    std::function<void(THealthFigures&)> change;
    std::string said;
  };
  const TCase cases[] = {
      {"a full line at 4800 is set faster", [](THealthFigures& f) { f.baud = 4800; f.line.bytes = 300 * 400; },
       "Set the receiver's output to 38400 baud"},
      {"no AIS though the GPS has a fix", NoAis, "though the GPS has a fix"},
      {"no AIS yet says how long to listen", [](THealthFigures& f) { NoAis(f); f.listenedMs = 12000; },
       "listen at least 3 minutes"},
      {"shore stations that stop point at the antenna",
       [](THealthFigures& f) { f.ais.lastMessageAgeMs = 4 * 60000; f.ais.lastShoreStationAgeMs = 4 * 60000; },
       "has likely failed"},
      {"ships that stop may have sailed away",
       [](THealthFigures& f) { f.ais.lastMessageAgeMs = 4 * 60000; f.ais.lastShoreStationAgeMs.reset(); },
       "sailed out of range"},
  };
  for (const TCase& c : cases) {
    THealthFigures figures = Working();
    c.change(figures);
    std::string advice;
    for (const TFinding& finding : Assess(figures).findings) advice += finding.advice;
    EXPECT_NE(advice.find(c.said), std::string::npos) << c.what << ": " << advice;
  }
  // The two failures found before listening, under the codes the console
  // reports.
  EXPECT_EQ(NoBytesFinding().code, "no-bytes");
  EXPECT_NE(NoBytesFinding().advice.find("pin 2"), std::string::npos);
  EXPECT_EQ(NoNmeaFinding().code, "no-nmea");
  EXPECT_NE(NoNmeaFinding().advice.find("RS-422"), std::string::npos);
}

}  // namespace
}  // namespace health
