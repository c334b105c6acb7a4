/*
 * Reads the recording twice: FindTime looks through it for the time it gives, then Count replays
 * it line by line into a health counter, stamped by a clock made from that time. CheckRecording
 * has the figures judged, writes the report and, if asked, the picture. A failed read is thrown as
 * std::runtime_error by the helpers and becomes a message and kExitFailure there.
 */
#include "app/console/RecordingCheck.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "app/console/ExitCodes.h"

#include "app/console/HealthExit.h"
#include "app/console/PictureFile.h"
#include "app/report/ReachReport.h"
#include "app/report/RecordingReport.h"
#include "app/health/HealthCounter.h"

namespace console {

namespace {

// The files are opened as binary, so a line ending in "\r\n" keeps its '\r' after getline. The
// time finder and the clock get the line without it.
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
  // getline ends the loop at the end of the file and on a read error alike; bad() tells the error
  // apart.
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
    // getline drops the '\n', and the counter is to get the bytes as they stand in the file. A
    // last line without one has set eof and gets none.
    if (!in.eof()) line += '\n';
    counter.Feed(reinterpret_cast<const std::uint8_t*>(line.data()), line.size(), atMs);
  }
  if (in.bad()) CannotRead(path);
  // The figures are taken at the last line's time, or at 0 for an empty file.
  health::THealthFigures figures = counter.Figures(atMs);
  if (time == health::TRecordingTime::kNone) figures.minutes.clear();
  return figures;
}

}  // namespace

int CheckRecording(const TCheckOptions& options, std::ostream& out, std::ostream& err) {
  const std::string& path = *options.from;
  report::THealthReport report;
  report.port = {0, path, path};
  report.end = report::THealthEnd::kTimeUp;
  report.positionGiven = options.position.has_value();
  report.antennaMetres = options.antennaMetres;
  std::optional<listening::TPartFile> picture;
  // Opened before the recording is read, so that a picture file that cannot be opened ends the run
  // before any report is written.
  if (options.picture && !OpenPictureFile(picture, *options.picture, err)) return kExitFailure;
  try {
    report.recordingTime = FindTime(path);
    report::JudgeFigures(report, Count(path, *report.recordingTime, options));
  } catch (const std::runtime_error& e) {
    err << "dozedodur-check: " << e.what() << std::endl;
    return kExitFailure;
  }
  // Only after JudgeFigures, as figures is dereferenced here.
  report.forMs = report.figures->listenedMs;
  out << (options.json ? report::HealthReportJson(report) + "\n" : report::HealthReportText(report)) << std::flush;
  const int exitCode = HealthExitCode(report.end, report.assessment.verdict);
  return picture ? FinishPictureFile(*picture, report, err, exitCode) : exitCode;
}

}  // namespace console
