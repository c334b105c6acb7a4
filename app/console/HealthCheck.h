#pragma once
// The health check of a running receiver (--health) on one port: its rate
// found as --live finds it, then the check listens at that rate for --for
// seconds, counting what comes (app/health), and writes the report
// (HealthReport.h). Nothing is sent.
//
// On a terminal the report is drawn from the first second of listening and
// drawn again in place once a second; otherwise only the final report is
// written (with --json always). A stop after the rate is found still writes
// the report of what was heard. While nothing comes, the check wakes only
// for that one drawing a second.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>

#include "app/console/CheckOptions.h"
#include "app/console/CheckPort.h"
#include "app/console/ConsoleLoop.h"
#include "app/report/HealthReport.h"
#include "app/listening/LiveListener.h"
#include "app/listening/PartFile.h"
#include "app/listening/RecordingWriter.h"
#include "app/console/ScreenRegion.h"
#include "app/console/Spinner.h"
#include "app/health/HealthCounter.h"

namespace console {

class THealthCheck {
public:
  // Nothing opens yet. out (on outFile) gets the report, err (on errFile)
  // the rest; each is drawn on in place only when it shows on a terminal.
  THealthCheck(TConsoleLoop& loop, listening::TCheckPort port, const TCheckOptions& options, std::ostream& out,
               std::FILE* outFile, std::ostream& err, std::FILE* errFile);
  ~THealthCheck();
  THealthCheck(const THealthCheck&) = delete;
  THealthCheck& operator=(const THealthCheck&) = delete;

  // Opens the port and runs the loop until the report; returns the exit
  // code.
  int Run();
  // On the loop's thread: a request to stop by the given signal.
  void Stop(int signal);

private:
  void ResultArrived(const listening::TLiveResult& result);
  void StartListening(const listening::TLiveResult& proof);
  void Heard(std::int64_t atMs, const std::vector<std::uint8_t>& bytes);
  void Refresh();
  // The figures as now, the assessment, and the reach's notes.
  void Judge();
  void SearchTimedOut();
  void SearchFailed(report::THealthEnd end, health::TFinding finding);
  void ListeningEnds(report::THealthEnd end);
  void WriteReport();
  std::int64_t ListenedMs() const;
  void Finish(int exitCode);
  // --record's file renamed whole, or removed with the failure told: then
  // exit code 1.
  int FinishRecording(int exitCode);

  TConsoleLoop& loop_;
  TCheckOptions options_;
  std::ostream& out_;
  std::ostream& err_;
  // Drawn in place: the report on a terminal, or else the progress on
  // standard error when that is one.
  std::optional<TScreenRegion> liveReport_;
  std::optional<TScreenRegion> progress_;
  listening::TLiveListener listener_;
  TSpinner spinner_;
  TLoopTimer searchTimeout_;
  TLoopTimer listenEnd_;
  TLoopTimer refresh_;

  std::optional<health::THealthCounter> counter_;  // from the proof on
  std::int64_t listenStartMs_ = 0;
  std::int64_t listenStartUnixMs_ = 0;     // the same moment, for --record's tag blocks
  std::optional<listening::TRecordingWriter> recording_;  // --record
  std::optional<std::string> recordingFailure_;
  std::optional<listening::TPartFile> picture_;  // --picture
  std::int64_t lastFedMs_ = 0;
  report::THealthReport report_;
  bool finished_ = false;
  int exitCode_ = 0;
};

}  // namespace console
