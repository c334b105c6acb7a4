/*
 * Turns the figures gathered while listening into a list of findings and one verdict. A line gone
 * silent is looked for first: the figures are then wound back to the last byte, the judges tell
 * what was wrong before it, and the verdict is fixed at not working. On a live line the AIS, line
 * and GPS judges run on the figures as they are, appending to one shared list in that order. The
 * verdict then follows from the AIS count, the listening time and whether a finding is a fault.
 */
#include "app/health/Assessment.h"

#include <cmath>
#include <string>

#include "app/health/AssessmentRules.h"

namespace health {

namespace {

// One decimal below 10 %, so that a share just past a rule's 2 % does not
// read as the 2 % itself.
std::string Percent(double share) {
  const double percent = share * 100;
  // From 9.95 on, tenths would round to "10.0%", so whole percents take over here: 9.94 gives
  // "9.9%", 9.96 gives "10%".
  if (percent >= 9.95) return std::to_string(std::lround(percent)) + "%";
  const long tenths = std::lround(percent * 10);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}
// To a tenth of a minute, so that 390 s is 6.5 min and not 7 under a rule of 7.
std::string Minutes(std::int64_t ms) {
  // Adding half of 6000 rounds to the nearest tenth: 390,000 ms gives 65 and reads "6.5 min",
  // 420,000 ms gives 70 and reads "7 min".
  const std::int64_t tenths = (ms + 3000) / 6000;
  return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") + " min";
}
std::string Seconds(std::int64_t ms) { return std::to_string(ms / 1000) + " s"; }

// A fix that is unknown counts as none here, and so does one without an age, so callers may read
// lastFixAgeMs once this is true.
bool GpsHasFix(const TGpsFigures& gps) { return gps.fix.value_or(false) && gps.lastFixAgeMs.has_value(); }

// Base stations and aids to navigation are left out, as hearing them proves the antenna but no
// ship.
std::uint64_t Ships(const TAisFigures& ais) {
  return ais.classA.count + ais.classB.count + ais.searchAndRescue.count + ais.craft.count;
}

// Nothing at all for far longer than the line's usual gaps.
bool ReceiverStopped(const TLineFigures& line) {
  // Without a single byte there is no age, and the case is left to JudgeNoAis. After a longest gap
  // of 3 s the silence must pass 15 s; after one of 1 s the 10 s minimum decides.
  return line.lastByteAgeMs && *line.lastByteAgeMs >= kShortestStopMs &&
         *line.lastByteAgeMs > kStopGapFactor * line.longestGapMs;
}

// The figures as they were when the last byte came: the silence after it
// is the receiver's, and must not also age the AIS and the GPS.
THealthFigures AtLastByte(THealthFigures figures) {
  // Call only when a last byte is known, as after ReceiverStopped. The figures are a copy, so the
  // caller's stay as they were. With 600 s listened, 60 s silent and the last AIS message 70 s
  // old, the judges see 540 s and 10 s.
  const std::int64_t silence = *figures.line.lastByteAgeMs;
  const auto earlier = [silence](std::optional<std::int64_t>& age) {
    if (age) *age -= silence;
  };
  figures.listenedMs -= silence;
  earlier(figures.ais.lastMessageAgeMs);
  earlier(figures.ais.lastShoreStationAgeMs);
  earlier(figures.ais.lastBaseStationAgeMs);
  earlier(figures.gps.lastFixAgeMs);
  return figures;
}

bool AisUnreadable(const TAisFigures& ais) { return ais.wholeMessages == 0 && ais.badFields >= kFewestUnreadable; }

void JudgeLine(const THealthFigures& figures, std::vector<TFinding>& findings) {
  const TLineFigures& line = figures.line;
  // Both the count and the share must be reached: three damaged sentences at a share of 1.5 % are
  // not told, at 3 % they are.
  if (line.badChecksums >= kFewestBadChecksums && figures.BadChecksumShare() > kMostBadChecksumShare)
    findings.push_back({"bad-checksums",
                        std::to_string(line.badChecksums) + " sentences (" + Percent(figures.BadChecksumShare()) +
                            ") arrived damaged: check the wiring and that ground (pin 5) is connected; a USB serial "
                            "adapter may fail at this speed, so try another."});
  const std::uint64_t noisy = line.noisyLines + line.junkLines;
  const bool noisyLines = noisy >= kFewestNoisyLines && figures.NoisyShare() > kMostNoisyShare;
  // 1024 bytes of noise exceed the 2 % share only while fewer than 51,200 bytes came in all.
  const bool noiseBytes = line.noiseBytes >= kFewestNoiseBytes &&
                          static_cast<double>(line.noiseBytes) > kMostNoisyShare * static_cast<double>(line.bytes);
  if (noisyLines || noiseBytes)
    findings.push_back({"line-noise",
                        std::to_string(line.noiseBytes) + " bytes of noise came outside sentences (" +
                            std::to_string(line.noisyLines) + " sentences with noise before them, " +
                            std::to_string(noisy - line.noisyLines) +
                            " lines that are no sentence): check that ground (pin 5) is connected and the wiring; "
                            "a floating ground or a poor adapter adds such bytes."});
  if (figures.listenedMs >= kShortestForRatesMs && figures.LineFullness() >= kNearlyFull) {
    std::string advice = "The line is " + Percent(figures.LineFullness()) + " full at " + std::to_string(figures.baud) +
                         " baud: in a busy area the receiver drops messages";
    // Raising the rate is advised only below 38400 baud; from there on the sentence just ends.
    advice += figures.baud < 38400 ? ". Set the receiver's output to 38400 baud." : ".";
    findings.push_back({"line-nearly-full", advice});
  }
}

// No AIS message at all: unreadable ones, too short a listening, a line
// that died, or silence.
void JudgeNoAis(const THealthFigures& figures, std::vector<TFinding>& findings) {
  const TAisFigures& ais = figures.ais;
  // Asked before the listening time, because unreadable sentences already prove reception, however
  // short the listening.
  if (AisUnreadable(ais)) {
    findings.push_back({"ais-unreadable",
                        std::to_string(ais.badFields) +
                            " AIS sentences came with good checksums, but none could be read: the antenna works; "
                            "check the receiver's output settings, or update its firmware."});
    return;
  }
  // This limit must stay the one Assess uses for kNotEnoughYet, or the advice and the verdict
  // would disagree.
  if (figures.listenedMs < kShortestJudgementMs) {
    findings.push_back({"not-enough-yet",
                        "No AIS message yet in " + Seconds(figures.listenedMs) +
                            ": in a harbour or on a busy coast a minute without AIS already points at the VHF "
                            "antenna, its cable or splitter; in a quiet place, listen at least 7 minutes, as aids to "
                            "navigation and ships at anchor send only every 3 minutes.",
                        false});
    return;
  }
  // The rate search heard NMEA, but the line may have died since.
  if (figures.line.bytes == 0) {
    findings.push_back(NoBytesFinding());
    return;
  }
  // Tested after the byte count, since a line without bytes has no sentences either and would get
  // the wrong advice.
  if (figures.line.sentences == 0) {
    findings.push_back(NoNmeaFinding());
    return;
  }
  std::string advice = "No AIS message in " + Minutes(figures.listenedMs);
  advice += GpsHasFix(figures.gps) ? ", though the GPS has a fix and the receiver runs" : "";
  advice += ": check the VHF antenna, its cable and any splitter; or no ship or station is in range.";
  findings.push_back({"no-ais", advice});
}

// True when it told that AIS stopped.
bool JudgeAisStopped(const THealthFigures& figures, std::vector<TFinding>& findings) {
  const TAisFigures& ais = figures.ais;
  if (!ais.lastMessageAgeMs) return false;
  const std::int64_t silence = *ais.lastMessageAgeMs;
  // The silence is that of all AIS, so a ship still being heard holds this back. Three base
  // station reports and 61 s of silence are enough; after only two reports the longer limit below
  // applies.
  if (ais.byType[4] >= kFewestBaseStationReports && silence > kLongestBaseStationSilenceMs) {
    findings.push_back({"ais-stopped", "A base station was heard " + std::to_string(ais.byType[4]) +
                                           " times, then no AIS at all for " + Minutes(silence) +
                                           ": base stations send every 10 s, so the VHF antenna, its cable or "
                                           "splitter has likely failed."});
    return true;
  }
  // Exactly 7 minutes is not yet a stop.
  if (silence <= kShortestJudgementMs) return false;
  findings.push_back({"ais-stopped", "Stations were heard, then nothing for " + Minutes(silence) +
                                         ": ships may have sailed out of range, or the VHF antenna, its cable or "
                                         "splitter failed."});
  return true;
}

void JudgeAis(const THealthFigures& figures, std::vector<TFinding>& findings) {
  const TAisFigures& ais = figures.ais;
  if (ais.wholeMessages == 0) {
    JudgeNoAis(figures, findings);
    return;
  }
  const bool stopped = JudgeAisStopped(figures, findings);
  // Left out once AIS has stopped: saying that the antenna works would contradict that finding.
  if (!stopped && Ships(ais) == 0 && ais.baseStations.count + ais.aids.count > 0 &&
      figures.listenedMs >= kShortestJudgementMs)
    findings.push_back({"no-ships",
                        "Base stations or aids to navigation were heard, so the antenna works, but no ship in " +
                            Minutes(figures.listenedMs) + ": none is near.",
                        false});
  const std::uint64_t onChannels = ais.channelA + ais.channelB;
  // At least 20 in sum with one side at zero means the other side is not, so testing channelA
  // alone names the right channel below.
  if (onChannels >= kFewestForOneChannel && (ais.channelA == 0 || ais.channelB == 0))
    findings.push_back({"one-channel",
                        std::string("All ") + std::to_string(onChannels) + " sentences came on channel " +
                            (ais.channelA ? "A, none on B" : "B, none on A") +
                            ": fine for a single-channel receiver; on a two-channel receiver, the other channel's "
                            "path has a fault.",
                        false});
  // The share is taken of complete and incomplete messages together: 2 of 39 is 5.1 % and is told,
  // 2 of 50 is 4 % and is not.
  const std::uint64_t multiPart = ais.multiPart + ais.incomplete;
  if (ais.incomplete >= kFewestIncomplete &&
      static_cast<double>(ais.incomplete) > kMostIncompleteShare * static_cast<double>(multiPart))
    findings.push_back({"incomplete-messages",
                        std::to_string(ais.incomplete) + " of " + std::to_string(multiPart) +
                            " multi-part messages arrived incomplete: bytes are being lost (the serial port overruns, "
                            "a USB adapter's buffer is too small, or the computer is too busy)."});
  if (ais.duplicates >= kFewestDuplicates)
    findings.push_back({"duplicates",
                        std::to_string(ais.duplicates) +
                            " sentences came twice and were counted once: two inputs of a multiplexer are likely fed "
                            "by the same receiver; no fault of the receiver, but the line carries everything twice.",
                        false});
}

void JudgeGps(const TGpsFigures& gps, std::vector<TFinding>& findings) {
  if (!gps.anyGpsSentence) {
    findings.push_back({"no-gps",
                        "No GPS sentence: fine if the receiver has no GPS; otherwise check its GPS antenna and cable.",
                        false});
    return;
  }
  // Three states are kept apart: an unknown fix is passed over in silence, a false one is a fault,
  // and a true one is judged by its age.
  if (!gps.fix) return;  // no sentence that tells a fix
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
  std::vector<TFinding>& findings = assessment.findings;
  // Comes first because a stopped receiver would otherwise look like a failed antenna or a lost
  // GPS fix.
  if (ReceiverStopped(figures.line)) {
    findings.push_back({"receiver-stopped",
                        "Bytes came for " + Seconds(figures.listenedMs - *figures.line.lastByteAgeMs) +
                            ", then not a byte for " + Seconds(*figures.line.lastByteAgeMs) +
                            ": the receiver stopped sending; check its power supply, the data cable and the adapter."});
    const THealthFigures before = AtLastByte(figures);
    // With no AIS before the stop, JudgeNoAis would blame the antenna or ask for longer listening,
    // while the stop already explains enough.
    if (before.ais.wholeMessages > 0 || AisUnreadable(before.ais)) JudgeAis(before, findings);
    JudgeLine(before, findings);
    JudgeGps(before.gps, findings);
    // Set whatever was heard before: even a receiver that delivered good AIS is not working now.
    assessment.verdict = TVerdict::kNotWorking;
    return assessment;
  }
  JudgeAis(figures, findings);
  JudgeLine(figures, findings);
  JudgeGps(figures.gps, findings);

  // One fault is enough; notes such as "no-gps" leave the verdict at kWorking.
  bool faults = false;
  for (const TFinding& finding : findings) faults = faults || finding.fault;
  // Without a whole message the findings do not count: after 2 minutes, four unreadable sentences
  // still give kNotEnoughYet, five give kNotWorking.
  if (figures.ais.wholeMessages == 0)
    assessment.verdict = figures.listenedMs < kShortestJudgementMs && !AisUnreadable(figures.ais)
                             ? TVerdict::kNotEnoughYet
                             : TVerdict::kNotWorking;
  else
    assessment.verdict = faults ? TVerdict::kWorkingWithFindings : TVerdict::kWorking;
  return assessment;
}

// JudgeNoAis uses this and NoNmeaFinding too, so a change of wording shows there as well. Both
// keep the default and count as faults.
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
