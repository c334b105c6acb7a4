/*
 * Words a recording's heading, line rows and time code by where its time came from: tag blocks,
 * GPS times or nowhere. The heading gives 0 s when there are no figures, while the rows read the
 * figures directly. Both dereference the recording's time, so it has to be set first.
 */
#include "app/report/RecordingReport.h"

#include "app/report/TextReport.h"

namespace report {

const char* RecordingTimeCode(health::TRecordingTime time) {
  switch (time) {
    case health::TRecordingTime::kTagBlocks: return "tag-blocks";
    case health::TRecordingTime::kGpsTimes: return "gps";
    case health::TRecordingTime::kNone: return "none";
  }
  return "";
}

std::string RecordingHeading(const THealthReport& report) {
  const std::string length = std::to_string(report.figures ? report.figures->listenedMs / 1000 : 0) + " s";
  switch (*report.recordingTime) {
    case health::TRecordingTime::kTagBlocks: return report.port.name + ": a recording of " + length + ", by its tag blocks";
    case health::TRecordingTime::kGpsTimes: return report.port.name + ": a recording of " + length + ", by its GPS times";
    case health::TRecordingTime::kNone: return report.port.name + ": a recording with no time in it";
  }
  return report.port.name;
}

void RecordingLineRows(TTextReport& text, const THealthReport& report) {
  const health::THealthFigures& f = *report.figures;
  text.Section("Line");
  text.Row("rate", "a recording: only a port gives the rate, bytes a second and silences");
  // Without a time there is nothing to divide by, so the reason takes the place of the rate; the
  // counts below need no time and are written either way.
  if (*report.recordingTime == health::TRecordingTime::kNone)
    text.Row("time", "none (no tag block with c:, no RMC or GGA time): rates and the minute lines are left out");
  else
    text.Row("sentences a minute", Fixed(f.SentencesPerMinute(), 1) + " whole");
  text.Row("sentences", std::to_string(f.line.sentences));
  // The share is a fraction: 0.025 becomes 2.5%.
  text.Row("bad checksums", std::to_string(f.line.badChecksums) + " (" + Fixed(f.BadChecksumShare() * 100, 1) + "%)");
  text.Row("outside sentences", std::to_string(f.line.bytesOutsideSentences) + " bytes");
  text.Row("lines too long", std::to_string(f.line.overlongLines));
}

}  // namespace report
