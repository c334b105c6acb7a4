/*
 * Turns one filled THealthReport into text for a person or into a JSON object, from the same
 * figures in much the same order: the line, AIS, GPS, reach, minutes, then the verdict and its
 * findings. The text rounds for reading and shows shares as percentages; the JSON keeps them as
 * fractions and writes null for a value that is not known. A report without figures, as after a
 * failed rate search, shrinks to the outcome of the search and the verdict. The assessment is only
 * printed here, so it has to be in the report beforehand.
 */
#include "app/report/HealthReport.h"

#include <cstdio>

#include "app/report/JsonText.h"
#include "app/report/ReachReport.h"
#include "app/report/RecordingReport.h"
#include "app/report/TextReport.h"

namespace report {

namespace {

using health::TDistinctCount;
using health::THealthFigures;

// Takes milliseconds and shows tenths: 1234 becomes "1.2 s".
std::string Seconds(std::int64_t ms) { return Fixed(static_cast<double>(ms) / 1000.0, 1) + " s"; }
// The integer division cuts and does not round, so 59999 ms still reads "59 s" and a minute shows
// only once it is over.
std::string WholeSeconds(std::int64_t ms) { return std::to_string(ms / 1000) + " s"; }
// The share is a fraction of one: 0.0123 with one decimal gives "1.2%".
std::string Percent(double share, int decimals) { return Fixed(share * 100.0, decimals) + "%"; }

// A plus sign says that there were more than the number counted: a count of 12 with more set reads
// "12+".
std::string Count(const TDistinctCount& distinct) {
  return std::to_string(distinct.count) + (distinct.more ? "+" : "");
}

// Codes for programs reading the JSON, kept apart from VerdictText so that the wording for people
// can change without breaking them. The switch has no default, which lets a compiler warn about a
// verdict left out.
const char* VerdictCode(health::TVerdict verdict) {
  switch (verdict) {
    case health::TVerdict::kWorking: return "working";
    case health::TVerdict::kWorkingWithFindings: return "working-with-findings";
    case health::TVerdict::kNotWorking: return "not-working";
    case health::TVerdict::kNotEnoughYet: return "not-enough-yet";
  }
  return "";
}

// The JSON's "ended" value. A new THealthEnd needs a case here and in Heading; without one this
// gives an empty string, and Heading just the port and a colon.
const char* EndCode(THealthEnd end) {
  switch (end) {
    case THealthEnd::kListening: return "listening";
    case THealthEnd::kTimeUp: return "time-up";
    case THealthEnd::kStopped: return "stopped";
    case THealthEnd::kDeviceGone: return "device-gone";
    case THealthEnd::kSilent: return "silent";
    case THealthEnd::kNoNmea: return "no-nmea";
  }
  return "";
}

// The first line: the port, and how long was listened to.
std::string Heading(const THealthReport& report) {
  // A recording has no port to name and no time limit to count against, so its heading is made
  // elsewhere.
  if (report.recordingTime) return RecordingHeading(report);
  std::string text = listening::Named(report.port) + ": ";
  // Without figures nothing was listened to after the search, hence 0. With 61500 ms heard of
  // 600000 the length reads "61 s of 600 s".
  const std::int64_t listened = report.figures ? report.figures->listenedMs : 0;
  const std::string length = WholeSeconds(listened) + " of " + WholeSeconds(report.forMs);
  switch (report.end) {
    case THealthEnd::kListening: return text + "listening, " + length + "; " + report.endsEarly;
    case THealthEnd::kTimeUp: return text + "listened " + length;
    case THealthEnd::kStopped: return text + "listened " + length + ", stopped early";
    case THealthEnd::kDeviceGone: return text + "listened " + length + ", then the device went away";
    case THealthEnd::kSilent: return text + "not a byte came";
    case THealthEnd::kNoNmea: return text + "no NMEA at any rate tried";
  }
  return text;
}

// Called for reports without figures too, so the order of the checks matters: recordings leave
// first, then the two ends of a failed search. What is left must have figures, because they are
// then read without a check.
void LineRows(TTextReport& text, const THealthReport& report) {
  if (report.recordingTime) {
    RecordingLineRows(text, report);
    return;
  }
  text.Section("Line");
  // Here baud is the rate at which nothing was heard, not a proven one, so the row must not
  // present it as found.
  if (report.end == THealthEnd::kSilent) {
    text.Row("rate", "none found: not a byte came at " + std::to_string(report.baud) + " baud");
    return;
  }
  if (report.end == THealthEnd::kNoNmea) {
    text.Row("rate", "none found: bytes, but no NMEA at " + listening::RateList(report.rates) + " baud");
    return;
  }
  text.Row("rate", std::to_string(report.baud) + " baud, found by listening in " + Seconds(report.searchMs) + " (" +
                       std::to_string(report.proofSentences) + " sentences)");
  // Past the early returns, every end left is one that comes after the rate was proven; a new end
  // without figures needs its own return above.
  const THealthFigures& f = *report.figures;
  text.Row("bytes a second", Fixed(f.BytesPerSecond(), 0) + ", the line " + Percent(f.LineFullness(), 0) + " full");
  text.Row("sentences a minute", Fixed(f.SentencesPerMinute(), 1) + " whole");
  text.Row("bad checksums", std::to_string(f.line.badChecksums) + " (" + Percent(f.BadChecksumShare(), 1) + ")");
  text.Row("outside sentences", std::to_string(f.line.bytesOutsideSentences) + " bytes (" +
                                    std::to_string(f.line.noisyLines) + " sentences with noise before them, " +
                                    std::to_string(f.line.junkLines) + " lines no sentence)");
  text.Row("lines too long", std::to_string(f.line.overlongLines));
  text.Row("longest silence", Seconds(f.line.longestSilenceMs));
}

// messagesPerMinute: none when there is no time to count by (a recording
// without any).
void AisRows(TTextReport& text, const health::TAisFigures& ais, std::optional<double> messagesPerMinute) {
  text.Section("AIS");
  text.Row("messages a minute", (messagesPerMinute ? Fixed(*messagesPerMinute, 1) : std::string("-")) + " (" +
                                    std::to_string(ais.wholeMessages) + " whole messages, after joining)");
  // Element 0 of byType gathers the messages of other types, so the loop starts at 1 and the rest
  // is added last. Counts of 40 for type 1, 3 for type 5 and 2 in element 0 give "1: 40, 5: 3,
  // other: 2". Types not heard are left out.
  std::string types;
  for (std::size_t type = 1; type < ais.byType.size(); ++type)
    if (ais.byType[type] > 0)
      types += (types.empty() ? "" : ", ") + std::to_string(type) + ": " + std::to_string(ais.byType[type]);
  if (ais.byType[0] > 0) types += (types.empty() ? "" : ", ") + std::string("other: ") + std::to_string(ais.byType[0]);
  text.Row("by type", types.empty() ? "none" : types);
  text.Row("by channel", "A: " + std::to_string(ais.channelA) + ", B: " + std::to_string(ais.channelB) +
                             ", other: " + std::to_string(ais.channelOther) + " sentences");
  text.Row("came twice", std::to_string(ais.duplicates) + " sentences, counted once");
  text.Row("fields out of range", std::to_string(ais.badFields) + " sentences");
  // multiPart does not include the incomplete messages, so the total is the sum of both: 18 joined
  // and 2 incomplete read "2 of 20".
  text.Row("incomplete", std::to_string(ais.incomplete) + " of " + std::to_string(ais.multiPart + ais.incomplete) +
                             " multi-part messages");
  text.Row("ships (MMSIs)", "class A " + Count(ais.classA) + ", class B " + Count(ais.classB) + ", SAR aircraft " +
                                Count(ais.searchAndRescue) + ", craft of a parent ship " + Count(ais.craft));
  text.Row("stations", "base stations " + Count(ais.baseStations) + ", aids to navigation " + Count(ais.aids));
  text.Row("distress beacons", "SART " + Count(ais.sart) + ", MOB " + Count(ais.mob) + ", EPIRB " + Count(ais.epirb));
  // Three cases: the MMSI is known; own-ship sentences came but have not told it yet; or none came
  // at all.
  if (ais.ownShipMmsi)
    text.Row("own ship", "MMSI " + Mmsi(*ais.ownShipMmsi) + " (" + std::to_string(ais.ownShipSentences) +
                             " sentences)");
  else
    text.Row("own ship", ais.ownShipSentences > 0 ? std::to_string(ais.ownShipSentences) + " sentences, no MMSI yet"
                                                  : std::string("none heard"));
}

void GpsRows(TTextReport& text, const health::TGpsFigures& gps) {
  text.Section("GPS");
  std::string talkers;
  for (const std::string& talker : gps.talkers) talkers += (talkers.empty() ? "" : ", ") + talker;
  text.Row("talkers", talkers.empty() ? "none" : talkers);
  // An empty status means that no RMC was heard, which is not the same as a receiver reporting no
  // fix. A status other than 'A' is shown as it came, so 'V' reads "V (no fix)".
  text.Row("RMC status", !gps.rmcStatus          ? std::string("none heard")
                         : *gps.rmcStatus == 'A' ? std::string("A (valid fix)")
                                                 : std::string(1, *gps.rmcStatus) + " (no fix)");
  // The quality decides whether there is a GGA row with values; satellites and HDOP are added only
  // when known, as in "quality 1, 8 satellites, HDOP 0.9".
  if (gps.ggaQuality) {
    std::string gga = "quality " + std::to_string(*gps.ggaQuality);
    if (gps.satellites) gga += ", " + std::to_string(*gps.satellites) + " satellites";
    if (gps.hdop) gga += ", HDOP " + Fixed(*gps.hdop, 1);
    text.Row("GGA", gga);
  } else {
    text.Row("GGA", "none heard");
  }
  // The optional holds a bool, so !gps.fix asks whether a sentence told at all and *gps.fix what
  // it told. Swapping the two tests would read an empty optional.
  text.Row("fix", !gps.fix ? std::string("no sentence told") : *gps.fix ? std::string("yes") : std::string("no"));
  text.Row("last fix", gps.lastFixAgeMs ? Seconds(*gps.lastFixAgeMs) + " ago" : std::string("none"));
}

}  // namespace

// Serves both forms: the text's verdict line and the JSON's "verdict_text".
const char* VerdictText(health::TVerdict verdict) {
  switch (verdict) {
    case health::TVerdict::kWorking: return "working";
    case health::TVerdict::kWorkingWithFindings: return "working, with findings";
    case health::TVerdict::kNotWorking: return "not working";
    case health::TVerdict::kNotEnoughYet: return "not enough heard yet to judge";
  }
  return "";
}

// Heading, line rows and verdict are written for each report; the sections between them read the
// figures without checking and so stay inside the test for them.
std::string HealthReportText(const THealthReport& report) {
  TTextReport text;
  text.Line(Heading(report));
  LineRows(text, report);
  if (report.figures) {
    // recordingTime is empty for a live port, and an empty optional differs from kNone, so a port
    // counts as timed. Only a recording that gave no time makes this false, and its messages a
    // minute then show as "-".
    const bool timed = report.recordingTime != health::TRecordingTime::kNone;
    AisRows(text, report.figures->ais,
            timed ? std::optional<double>(report.figures->MessagesPerMinute()) : std::nullopt);
    GpsRows(text, report.figures->gps);
    ReachRows(text, report);
    MinuteRows(text, report);
  }
  text.Line(std::string(report.end == THealthEnd::kListening ? "Verdict so far: " : "Verdict: ") +
            VerdictText(report.assessment.verdict));
  // The notes on the reach come along here, since JudgeFigures appends them to the same list.
  for (const health::TFinding& finding : report.assessment.findings) text.Line("  - " + finding.advice);
  return text.Text();
}

namespace {

// Fits whole numbers only: to_string would print a double with six decimals and a char as its
// code, 'A' as 65. That is why HDOP and the RMC status are written separately in GpsJson.
template <typename T>
std::string OrNull(const std::optional<T>& value) {
  return value ? std::to_string(*value) : "null";
}

// Keeps the number and the "more" mark apart, where Count would join them to "12+", so that count
// stays a JSON number.
std::string Distinct(const TDistinctCount& distinct) {
  return "{\"count\": " + std::to_string(distinct.count) + ", \"more\": " + (distinct.more ? "true" : "false") + "}";
}

// Shares stay fractions with more decimals than the text has: a bad checksum share of 0.0123 is
// written 0.0123 here and "1.2%" in LineRows. The raw totals go out as well, so that a reader can
// work out its own rates.
std::string LineJson(const THealthFigures& f) {
  return "{\"bytes\": " + std::to_string(f.line.bytes) + ", \"bytes_per_second\": " + Fixed(f.BytesPerSecond(), 1) +
         ", \"fullness\": " + Fixed(f.LineFullness(), 3) + ", \"sentences\": " + std::to_string(f.line.sentences) +
         ", \"sentences_per_minute\": " + Fixed(f.SentencesPerMinute(), 1) +
         ", \"bad_checksums\": " + std::to_string(f.line.badChecksums) +
         ", \"bad_checksum_share\": " + Fixed(f.BadChecksumShare(), 4) +
         ", \"bytes_outside_sentences\": " + std::to_string(f.line.bytesOutsideSentences) +
         ", \"overlong_lines\": " + std::to_string(f.line.overlongLines) +
         ", \"noisy_lines\": " + std::to_string(f.line.noisyLines) +
         ", \"junk_lines\": " + std::to_string(f.line.junkLines) +
         ", \"noise_bytes\": " + std::to_string(f.line.noiseBytes) +
         ", \"longest_silence_ms\": " + std::to_string(f.line.longestSilenceMs) + "}";
}

std::string AisJson(const health::TAisFigures& ais, double messagesPerMinute) {
  std::string byType;
  // JSON keys have to be strings, so the type numbers are quoted, and the separator brings the
  // next key's opening quote with it: "1": 40, "5": 3. Element 0 is left out here and goes into
  // "other_types".
  for (std::size_t type = 1; type < ais.byType.size(); ++type)
    if (ais.byType[type] > 0)
      byType += (byType.empty() ? "\"" : ", \"") + std::to_string(type) + "\": " + std::to_string(ais.byType[type]);
  return "{\"sentences\": " + std::to_string(ais.sentences) + ", \"bad_fields\": " + std::to_string(ais.badFields) +
         ", \"messages\": " + std::to_string(ais.wholeMessages) +
         ", \"messages_per_minute\": " + Fixed(messagesPerMinute, 1) + ", \"by_type\": {" + byType +
         "}, \"other_types\": " + std::to_string(ais.byType[0]) + ", \"channel_a\": " + std::to_string(ais.channelA) +
         ", \"channel_b\": " + std::to_string(ais.channelB) + ", \"channel_other\": " +
         std::to_string(ais.channelOther) + ", \"duplicates\": " + std::to_string(ais.duplicates) +
         ", \"multi_part\": " + std::to_string(ais.multiPart) +
         ", \"incomplete\": " + std::to_string(ais.incomplete) + ", \"mmsis\": {\"class_a\": " +
         Distinct(ais.classA) + ", \"class_b\": " + Distinct(ais.classB) +
         ", \"base_stations\": " + Distinct(ais.baseStations) + ", \"aids\": " + Distinct(ais.aids) +
         ", \"sar_aircraft\": " + Distinct(ais.searchAndRescue) + ", \"sart\": " + Distinct(ais.sart) +
         ", \"mob\": " + Distinct(ais.mob) + ", \"epirb\": " + Distinct(ais.epirb) +
         ", \"craft\": " + Distinct(ais.craft) +
         "}, \"own_ship\": {\"sentences\": " + std::to_string(ais.ownShipSentences) +
         ", \"mmsi\": " + (ais.ownShipMmsi ? JsonString(Mmsi(*ais.ownShipMmsi)) : std::string("null")) +
         "}, \"last_message_age_ms\": " + OrNull(ais.lastMessageAgeMs) +
         ", \"last_shore_station_age_ms\": " + OrNull(ais.lastShoreStationAgeMs) + "}";
}

// Keeps "not told" apart from "no": fix is null when no sentence told, false when one told that
// there is none. Without talkers the array is empty.
std::string GpsJson(const health::TGpsFigures& gps) {
  std::string talkers;
  for (const std::string& talker : gps.talkers) talkers += (talkers.empty() ? "" : ", ") + JsonString(talker);
  return "{\"any_sentence\": " + std::string(gps.anyGpsSentence ? "true" : "false") + ", \"talkers\": [" + talkers +
         "], \"rmc_status\": " + (gps.rmcStatus ? JsonString(std::string(1, *gps.rmcStatus)) : std::string("null")) +
         ", \"gga_quality\": " + OrNull(gps.ggaQuality) + ", \"satellites\": " + OrNull(gps.satellites) +
         ", \"hdop\": " + (gps.hdop ? Fixed(*gps.hdop, 1) : std::string("null")) +
         ", \"fix\": " + (gps.fix ? std::string(*gps.fix ? "true" : "false") : std::string("null")) +
         ", \"last_fix_age_ms\": " + OrNull(gps.lastFixAgeMs) + "}";
}

}  // namespace

std::string HealthReportJson(const THealthReport& report) {
  // A rate is given only when figures show that it was proven on a port. After a silent search
  // report.baud still holds a rate that was tried, so testing baud itself would not do.
  std::string json = "{\"port\": " + JsonString(report.port.name) + ", \"device\": " + JsonString(report.port.device) +
                     ", \"baud\": " + (report.figures && !report.recordingTime ? std::to_string(report.baud)
                                                                                : std::string("null")) +
                     ", \"search_ms\": " + std::to_string(report.searchMs) +
                     ", \"for_ms\": " + std::to_string(report.forMs) +
                     ", \"listened_ms\": " + std::to_string(report.figures ? report.figures->listenedMs : 0) +
                     ", \"ended\": " + JsonString(EndCode(report.end));
  // Present only for a recording, so the key itself tells a recording from a port.
  if (report.recordingTime) json += ", \"recording_time\": " + JsonString(RecordingTimeCode(*report.recordingTime));
  // Without figures these five keys are missing altogether, not null; a reader has to test for
  // them.
  if (report.figures)
    json += ", \"line\": " + LineJson(*report.figures) + ", \"ais\": " +
            AisJson(report.figures->ais, report.figures->MessagesPerMinute()) +
            ", \"gps\": " + GpsJson(report.figures->gps) + ", \"reach\": " + ReachJson(report) +
            ", \"minutes\": " + MinutesJson(*report.figures);
  json += ", \"verdict\": " + JsonString(VerdictCode(report.assessment.verdict)) +
          ", \"verdict_text\": " + JsonString(VerdictText(report.assessment.verdict)) + ", \"findings\": [";
  // Empty before the first finding and a comma afterwards, so that no findings give "[]" and there
  // is no trailing comma.
  const char* separator = "";
  for (const health::TFinding& finding : report.assessment.findings) {
    json += separator;
    json += "{\"code\": " + JsonString(finding.code) + ", \"fault\": " + (finding.fault ? "true" : "false") +
            ", \"advice\": " + JsonString(finding.advice) + "}";
    separator = ", ";
  }
  return json + "]}";
}

}  // namespace report
