#include "app/health/Assessment.h"

#include <cmath>
#include <string>

#include "app/health/AssessmentRules.h"

namespace health {

namespace {

std::string Percent(double share) { return std::to_string(std::lround(share * 100)) + "%"; }
std::string Minutes(std::int64_t ms) { return std::to_string((ms + 30000) / 60000) + " min"; }
std::string Seconds(std::int64_t ms) { return std::to_string(ms / 1000) + " s"; }

bool GpsHasFix(const TGpsFigures& gps) {
  if (gps.rmcStatus == 'V' || gps.ggaQuality == 0) return false;
  return gps.lastFixAgeMs.has_value();
}

std::uint64_t Ships(const TAisFigures& ais) {
  return ais.classA.count + ais.classB.count + ais.searchAndRescue.count;
}

void JudgeLine(const THealthFigures& figures, std::vector<TFinding>& findings) {
  const TLineFigures& line = figures.line;
  if (line.badChecksums >= kFewestBadChecksums && figures.BadChecksumShare() > kMostBadChecksumShare)
    findings.push_back({"bad-checksums",
                        std::to_string(line.badChecksums) + " sentences (" + Percent(figures.BadChecksumShare()) +
                            ") arrived damaged: check the wiring and that ground (pin 5) is connected; a USB serial "
                            "adapter may fail at this speed, so try another."});
  if (figures.listenedMs >= kShortestForRatesMs && figures.LineFullness() >= kNearlyFull) {
    std::string advice = "The line is " + Percent(figures.LineFullness()) + " full at " + std::to_string(figures.baud) +
                         " baud: in a busy area the receiver drops messages";
    advice += figures.baud < 38400 ? ". Set the receiver's output to 38400 baud." : ".";
    findings.push_back({"line-nearly-full", advice});
  }
}

void JudgeAis(const THealthFigures& figures, std::vector<TFinding>& findings) {
  const TAisFigures& ais = figures.ais;
  if (ais.wholeMessages == 0) {
    if (figures.listenedMs < kShortestJudgementMs) {
      findings.push_back({"not-enough-yet",
                          "No AIS message yet in " + Seconds(figures.listenedMs) +
                              ": listen at least 3 minutes, as aids to navigation and ships at anchor send only every "
                              "3 minutes.",
                          false});
      return;
    }
    // The rate search heard NMEA, but the line may have died since.
    if (figures.line.bytes == 0) {
      findings.push_back(NoBytesFinding());
      return;
    }
    if (figures.line.sentences == 0) {
      findings.push_back(NoNmeaFinding());
      return;
    }
    std::string advice = "No AIS message in " + Minutes(figures.listenedMs);
    advice += GpsHasFix(figures.gps) ? ", though the GPS has a fix and the receiver runs" : "";
    advice += ": check the VHF antenna, its cable and any splitter; or no ship or station is in range.";
    findings.push_back({"no-ais", advice});
    return;
  }
  if (ais.lastMessageAgeMs && *ais.lastMessageAgeMs > kLongestAisSilenceMs) {
    const std::string since = Minutes(*ais.lastMessageAgeMs);
    findings.push_back({"ais-stopped",
                        ais.lastShoreStationAgeMs
                            ? "Base stations or aids to navigation were heard, then nothing for " + since +
                                  ": they do not sail away, so the VHF antenna, its cable or splitter has likely failed."
                            : "Ships were heard, then nothing for " + since +
                                  ": they may have sailed out of range, or the VHF antenna, its cable or splitter "
                                  "failed."});
  }
  if (Ships(ais) == 0 && ais.baseStations.count + ais.aids.count > 0 && figures.listenedMs >= kShortestJudgementMs)
    findings.push_back({"no-ships",
                        "Base stations or aids to navigation were heard, so the antenna works, but no ship in " +
                            Minutes(figures.listenedMs) + ": none is near."});
  const std::uint64_t onChannels = ais.channelA + ais.channelB;
  if (onChannels >= kFewestForOneChannel && (ais.channelA == 0 || ais.channelB == 0))
    findings.push_back({"one-channel",
                        std::string("All ") + std::to_string(onChannels) + " sentences came on channel " +
                            (ais.channelA ? "A, none on B" : "B, none on A") +
                            ": one of the receiver's channels or its antenna path has a fault."});
  const std::uint64_t multiPart = ais.multiPart + ais.incomplete;
  if (ais.incomplete >= kFewestIncomplete &&
      static_cast<double>(ais.incomplete) > kMostIncompleteShare * static_cast<double>(multiPart))
    findings.push_back({"incomplete-messages",
                        std::to_string(ais.incomplete) + " of " + std::to_string(multiPart) +
                            " multi-part messages arrived incomplete: bytes are being lost (the serial port overruns, "
                            "a USB adapter's buffer is too small, or the computer is too busy)."});
}

void JudgeGps(const TGpsFigures& gps, std::vector<TFinding>& findings) {
  if (!gps.anyGpsSentence) {
    findings.push_back({"no-gps",
                        "No GPS sentence: fine if the receiver has no GPS; otherwise check its GPS antenna and cable.",
                        false});
    return;
  }
  if (!gps.rmcStatus && !gps.ggaQuality) return;  // no sentence that tells a fix
  if (!GpsHasFix(gps)) {
    findings.push_back({"gps-no-fix", "The GPS has no fix: check the GPS antenna's view of the sky and its cable."});
  } else if (*gps.lastFixAgeMs > kOldestFixMs) {
    findings.push_back({"gps-fix-old", "The GPS's last fix is " + Seconds(*gps.lastFixAgeMs) +
                                           " old: check the GPS antenna's view of the sky and its cable."});
  }
}

}  // namespace

TAssessment Assess(const THealthFigures& figures) {
  TAssessment assessment;
  JudgeAis(figures, assessment.findings);
  JudgeLine(figures, assessment.findings);
  JudgeGps(figures.gps, assessment.findings);

  bool faults = false;
  for (const TFinding& finding : assessment.findings) faults = faults || finding.fault;
  if (figures.ais.wholeMessages == 0)
    assessment.verdict = figures.listenedMs < kShortestJudgementMs ? TVerdict::kNotEnoughYet : TVerdict::kNotWorking;
  else
    assessment.verdict = faults ? TVerdict::kWorkingWithFindings : TVerdict::kWorking;
  return assessment;
}

TFinding NoBytesFinding() {
  return {"no-bytes",
          "Not a byte came: check that the receiver is on, that its data wire goes to pin 2 and ground to pin 5, or try "
          "another port."};
}

TFinding NoNmeaFinding() {
  return {"no-nmea",
          "Bytes came but no NMEA at any rate tried: data and ground may be swapped, an RS-422 pair reversed, or the "
          "receiver set to a rate not tried."};
}

}  // namespace health
