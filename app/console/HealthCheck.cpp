/*
 * Finds the rate of a running receiver on one port, then counts what it sends for a set time and
 * reports on its health. Run opens the listener and stays in the loop, where ResultArrived either
 * ends a failed search or calls StartListening. That creates counter_, whose presence tells
 * listening from searching; Heard then feeds it and Refresh shows how far it is. ListeningEnds and
 * SearchFailed complete report_, write it and hand the exit code to Finish, which settles the
 * files and quits the loop.
 */
#include "app/console/HealthCheck.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "app/console/ExitCodes.h"
#include "app/console/HealthExit.h"
#include "app/console/OpenFailureExit.h"
#include "app/console/PictureFile.h"
#include "app/report/ReachReport.h"
#include "app/console/Terminal.h"
#include "app/health/Assessment.h"
#include "port/Clock.h"

namespace console {

namespace {

constexpr std::chrono::seconds kRefreshInterval{1};

}  // namespace

THealthCheck::THealthCheck(TConsoleLoop& loop, listening::TCheckPort port, const TCheckOptions& options, std::ostream& out,
                           std::FILE* outFile, std::ostream& err, std::FILE* errFile)
    : loop_(loop),
      options_(options),
      out_(out),
      err_(err),
      listener_(loop, port, options.rates, [this](listening::TLiveListener&, const listening::TLiveResult& r) { ResultArrived(r); }),
      spinner_(loop, err, IsTerminal(errFile)),
      searchTimeout_(loop, [this] { SearchTimedOut(); }),
      listenEnd_(loop, [this] { ListeningEnds(report::THealthEnd::kTimeUp); }),
      refresh_(loop, [this] { Refresh(); }) {
  // At most one of the two is set. A text report on a terminal is redrawn in place; otherwise,
  // also with --json, a progress line goes to the error stream if that is a terminal. With
  // neither, the refresh timer never starts.
  if (!options.json && IsTerminal(outFile))
    liveReport_.emplace(out, outFile);
  else if (IsTerminal(errFile))
    progress_.emplace(err, errFile);
  // Moved only now, since listener_ was built from port in the initializer list.
  report_.port = std::move(port);
  report_.rates = options.rates;
  report_.forMs = std::chrono::milliseconds(options.healthFor).count();
  report_.positionGiven = options.position.has_value();
  report_.antennaMetres = options.antennaMetres;
  report_.blockCharacters = ShowsBlockCharacters(outFile);
  listener_.OnRateSwitched = [this] { spinner_.Show("listening at " + std::to_string(listener_.Baud()) + " baud"); };
  listener_.OnHeardAfterProof = [this](std::int64_t atMs, const std::vector<std::uint8_t>& bytes) {
    Heard(atMs, bytes);
  };
}

THealthCheck::~THealthCheck() { spinner_.Stop(); }

int THealthCheck::Run() {
  // Before any listening: a file that cannot be written fails at once.
  if (options_.record) {
    try {
      recording_.emplace(*options_.record);
    } catch (const std::runtime_error& e) {
      err_ << "dozedodur-check: " << e.what() << std::endl;
      return kExitFailure;
    }
  }
  if (options_.picture && !OpenPictureFile(picture_, *options_.picture, err_)) return kExitFailure;
  try {
    listener_.Open();
  } catch (...) {
    // Finish rather than a bare return, because a recording or picture file may already be open.
    // It may also change the code, so the result is read from exitCode_.
    Finish(ReportOpenFailure(err_, report_.port, std::current_exception()));
    return exitCode_;
  }
  err_ << "Listening on " << listening::Named(report_.port) << " for a running receiver, at " << listening::RateList(options_.rates)
       << " baud in turn; nothing is sent. Once its rate is found, the check listens for "
       << options_.healthFor.count() << " s." << std::endl;
  if (options_.timeout) searchTimeout_.Start(*options_.timeout);
  spinner_.Show("listening at " + std::to_string(listener_.Baud()) + " baud");
  loop_.Run();
  return exitCode_;
}

void THealthCheck::ResultArrived(const listening::TLiveResult& result) {
  if (finished_) return;
  switch (result.kind) {
    case listening::TLiveResult::kProven:
      StartListening(result);
      return;
    case listening::TLiveResult::kSilent:
      SearchFailed(report::THealthEnd::kSilent, health::NoBytesFinding());
      return;
    case listening::TLiveResult::kNoNmea:
      SearchFailed(report::THealthEnd::kNoNmea, health::NoNmeaFinding());
      return;
    case listening::TLiveResult::kGone:
      spinner_.Stop();
      // With a counter the rate was found and there are figures to report. The seconds are taken
      // before the report is written, so that the writing does not add to them.
      if (counter_) {
        // After the report, which may be drawn in place above.
        const std::string after = std::to_string(ListenedMs() / 1000);
        ListeningEnds(report::THealthEnd::kDeviceGone);
        err_ << ("dozedodur-check: " + report_.port.name + " went away after " + after +
                 " s; the report tells what came before\n")
             << std::flush;
      } else {
        // The one telling of it: the port layer leaves it to the check.
        err_ << ("dozedodur-check: " + report_.port.name + " went away; no report can come from it\n") << std::flush;
        Finish(kExitDeviceGone);
      }
      return;
    case listening::TLiveResult::kFailed:
      spinner_.Stop();
      Finish(ReportOpenFailure(err_, report_.port, result.failure));
      return;
  }
}

void THealthCheck::StartListening(const listening::TLiveResult& proof) {
  // --timeout limits the search alone; from here listenEnd_ sets the end.
  searchTimeout_.Stop();
  spinner_.Stop();
  report_.baud = proof.baud;
  report_.searchMs = proof.ms;
  report_.proofSentences = proof.sentences;
  err_ << "NMEA at " << proof.baud << " baud; listening for " << options_.healthFor.count() << " s." << std::endl;
  // Must exist before any bytes are handed to Heard, which uses it unchecked.
  counter_.emplace(proof.baud);
  if (options_.position) counter_->SetGivenPosition(*options_.position);
  // Two clocks: the steady one measures the listening, while the wall clock is read once and gives
  // the recording its dates. A change of the system's time during the listening therefore leaves
  // the recording's stamps evenly running.
  listenStartMs_ = port::SteadyClock().NowMs();
  listenStartUnixMs_ =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  listenEnd_.Start(options_.healthFor);
  // Refresh draws on progress_ whenever there is no live report, so it may run only when one of
  // the two is set.
  if (liveReport_ || progress_) Refresh();
}

void THealthCheck::Heard(std::int64_t atMs, const std::vector<std::uint8_t>& bytes) {
  if (finished_) return;
  // Bytes read as the proof was taken are stamped a moment before it.
  lastFedMs_ = std::max(lastFedMs_, atMs - listenStartMs_);
  // The time fed never runs backwards: after bytes at 1200 ms, some stamped 1190 are fed as 1200
  // too.
  counter_->Feed(bytes.data(), bytes.size(), lastFedMs_);
  if (!recording_ || recordingFailure_) return;
  try {
    recording_->Write(bytes, listenStartUnixMs_ + lastFedMs_);
    recording_->Flush();
  } catch (const std::runtime_error& e) {
    // Stored before the listening ends, because FinishRecording reads it on the way out. The
    // report is still written from what was counted so far, but the exit code becomes
    // kExitFailure.
    recordingFailure_ = e.what();
    ListeningEnds(report::THealthEnd::kStopped);
  }
}

std::int64_t THealthCheck::ListenedMs() const {
  // Never less than the time last fed to the counter, so the figures are not asked for at a moment
  // before their own bytes.
  return std::max(lastFedMs_, port::SteadyClock().NowMs() - listenStartMs_);
}

void THealthCheck::Refresh() {
  if (finished_) return;
  if (liveReport_) {
    // The live report is judged anew at each redraw, so its verdict may change while listening;
    // the progress line shows only the time.
    Judge();
    liveReport_->Draw(report::HealthReportText(report_));
  } else {
    progress_->Draw("listening at " + std::to_string(report_.baud) + " baud: " +
                    std::to_string(ListenedMs() / 1000) + " s of " + std::to_string(options_.healthFor.count()) +
                    "; Ctrl+C ends early\n");
  }
  // The timer fires once, so each refresh starts the next one until Finish stops it.
  refresh_.Start(kRefreshInterval);
}

void THealthCheck::Judge() { report::JudgeFigures(report_, counter_->Figures(ListenedMs())); }

void THealthCheck::SearchTimedOut() {
  if (finished_) return;
  spinner_.Stop();
  // In fractions of a second, so a timeout of 1500 ms is told as 1.5 s.
  const double seconds = std::chrono::duration<double>(*options_.timeout).count();
  // Without a single byte this counts as a silent line and gets a report. Bytes without a proven
  // rate get only a message and kExitNoBaudLine.
  if (!listener_.HeardBytes()) {
    SearchFailed(report::THealthEnd::kSilent, health::NoBytesFinding());
    return;
  }
  err_ << "dozedodur-check: " << report_.port.name << ": no rate proven within " << seconds << " s (listening at "
       << listener_.Baud() << " baud)" << std::endl;
  Finish(kExitNoBaudLine);
}

void THealthCheck::SearchFailed(report::THealthEnd end, health::TFinding finding) {
  spinner_.Stop();
  if (end == report::THealthEnd::kSilent) report_.baud = listener_.Baud();  // the rate it stayed on
  report_.end = end;
  // There are no figures to judge here, so the verdict is set directly, with the one finding as
  // its reason.
  report_.assessment = {health::TVerdict::kNotWorking, {std::move(finding)}};
  WriteReport();
  Finish(HealthExitCode(end, report_.assessment.verdict));
}

void THealthCheck::ListeningEnds(report::THealthEnd end) {
  if (finished_) return;
  report_.end = end;
  // Judged once more, so that the final report also covers what came since the last redraw.
  Judge();
  WriteReport();
  Finish(HealthExitCode(end, report_.assessment.verdict));
}

void THealthCheck::WriteReport() {
  // The progress is emptied first, since both streams may show on the same terminal.
  if (progress_) progress_->Draw("");
  if (options_.json)
    out_ << report::HealthReportJson(report_) << std::endl;
  else if (liveReport_)
    liveReport_->Draw(report::HealthReportText(report_));
  else
    out_ << report::HealthReportText(report_) << std::flush;
}

void THealthCheck::Stop(int signal) {
  if (finished_) return;
  // Once the rate is found, stopping early is a normal end: the report is written and its verdict
  // sets the exit code, not the signal.
  if (counter_)
    ListeningEnds(report::THealthEnd::kStopped);
  else
    Finish(kExitSignalBase + signal);
}

int THealthCheck::FinishRecording(int exitCode) {
  if (!recording_) return exitCode;
  if (!counter_) {
    // The check's own failure (no rate, no port) is the one to tell by.
    err_ << "dozedodur-check: nothing recorded to " << recording_->Path() << ": no rate was found" << std::endl;
    recording_.reset();
    return exitCode;
  }
  // After a failed write the file is not completed. The reset below then drops the partial file,
  // and the failure replaces even a good verdict's exit code.
  if (!recordingFailure_) {
    try {
      recording_->Finish();
    } catch (const std::runtime_error& e) {
      recordingFailure_ = e.what();
    }
  }
  recording_.reset();  // FILE.part removed, unless renamed
  if (!recordingFailure_) return exitCode;
  err_ << "dozedodur-check: " << *recordingFailure_ << std::endl;
  return kExitFailure;
}

void THealthCheck::Finish(int exitCode) {
  // Set first, so that later callbacks do nothing. The files are settled before the code is
  // stored, as either may change it, and the picture is made from report_, which callers with a
  // report to give have filled by now.
  finished_ = true;
  exitCode = FinishRecording(exitCode);
  if (picture_) exitCode = FinishPictureFile(*picture_, report_, err_, exitCode);
  picture_.reset();  // FILE.part removed, unless renamed
  exitCode_ = exitCode;
  searchTimeout_.Stop();
  listenEnd_.Stop();
  refresh_.Stop();
  spinner_.Stop();
  listener_.Close();
  loop_.Quit();
}

}  // namespace console
