#include "app/console/RecordingCheck.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "app/console/ExitCodes.h"

#include "app/console/HealthExit.h"
#include "app/console/PictureFile.h"
#include "app/console/ReachReport.h"
#include "app/health/HealthCounter.h"

namespace console {

namespace {

std::string_view WithoutCr(std::string_view line) {
  return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

// Fails with what the system says about the file.
[[noreturn]] void CannotRead(const std::string& path) {
  throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
}

health::TRecordingTime FindTime(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) CannotRead(path);
  health::TRecordingTimeFinder finder;
  for (std::string line; std::getline(in, line);) finder.Line(WithoutCr(line));
  if (in.bad()) CannotRead(path);
  return finder.Time();
}

health::THealthFigures Count(const std::string& path, health::TRecordingTime time, const TCheckOptions& options) {
  std::ifstream in(path, std::ios::binary);
  if (!in) CannotRead(path);
  // No rate: the line's fullness is not judged.
  health::THealthCounter counter(0);
  if (options.position) counter.SetGivenPosition(*options.position);
  health::TRecordingClock clock(time);
  std::int64_t atMs = 0;
  for (std::string line; std::getline(in, line);) {
    atMs = clock.At(WithoutCr(line));
    if (!in.eof()) line += '\n';
    counter.Feed(reinterpret_cast<const std::uint8_t*>(line.data()), line.size(), atMs);
  }
  if (in.bad()) CannotRead(path);
  health::THealthFigures figures = counter.Figures(atMs);
  if (time == health::TRecordingTime::kNone) figures.minutes.clear();
  return figures;
}

}  // namespace

const char* RecordingTimeCode(health::TRecordingTime time) {
  switch (time) {
    case health::TRecordingTime::kTagBlocks: return "tag-blocks";
    case health::TRecordingTime::kGpsTimes: return "gps";
    case health::TRecordingTime::kNone: return "none";
  }
  return "";
}

int CheckRecording(const TCheckOptions& options, std::ostream& out, std::ostream& err) {
  const std::string& path = *options.from;
  THealthReport report;
  report.port = {0, path, path};
  report.end = THealthEnd::kTimeUp;
  report.positionGiven = options.position.has_value();
  report.antennaMetres = options.antennaMetres;
  std::optional<TPartFile> picture;
  if (options.picture && !OpenPictureFile(picture, *options.picture, err)) return kExitFailure;
  try {
    report.recordingTime = FindTime(path);
    JudgeFigures(report, Count(path, *report.recordingTime, options));
  } catch (const std::runtime_error& e) {
    err << "dozedodur-check: " << e.what() << std::endl;
    return kExitFailure;
  }
  report.forMs = report.figures->listenedMs;
  out << (options.json ? HealthReportJson(report) + "\n" : HealthReportText(report)) << std::flush;
  const int exitCode = HealthExitCode(report.end, report.assessment.verdict);
  return picture ? FinishPictureFile(*picture, report, err, exitCode) : exitCode;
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
  if (*report.recordingTime == health::TRecordingTime::kNone)
    text.Row("time", "none (no tag block with c:, no RMC or GGA time): rates and the minute lines are left out");
  else
    text.Row("sentences a minute", Fixed(f.SentencesPerMinute(), 1) + " whole");
  text.Row("sentences", std::to_string(f.line.sentences));
  text.Row("bad checksums", std::to_string(f.line.badChecksums) + " (" + Fixed(f.BadChecksumShare() * 100, 1) + "%)");
  text.Row("outside sentences", std::to_string(f.line.bytesOutsideSentences) + " bytes");
  text.Row("lines too long", std::to_string(f.line.overlongLines));
}

}  // namespace console
