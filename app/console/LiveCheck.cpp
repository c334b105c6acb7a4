/*
 * Runs a receiver search on the console loop and turns its callbacks into verdicts on one stream
 * and progress and failures on the other. Run starts the search and then the loop; the search
 * reports back through the handlers set in the constructor. Finish, reached from the search's end
 * or from a stop request, fixes the exit code and quits the loop.
 */
#include "app/console/LiveCheck.h"

#include <string>

#include "app/console/ExitCodes.h"
#include "app/console/LiveVerdict.h"
#include "app/console/PortOutcome.h"

namespace console {

TLiveCheck::TLiveCheck(TConsoleLoop& loop, std::vector<listening::TCheckPort> ports, const TCheckOptions& options,
                       std::ostream& out, std::ostream& err, bool spinnerOn)
    : loop_(loop),
      options_(options),
      out_(out),
      err_(err),
      search_(loop, std::move(ports), options_.rates, options_.timeout),
      spinner_(loop, err, spinnerOn) {
  search_.OnPortDone = [this](const listening::TPortTried& tried) { PortDone(tried); };
  // The line names the rate listened at while one port is checked.
  search_.OnRateSwitched = [this] { ShowProgress(); };
  search_.OnEnded = [this] { Ended(); };
}

TLiveCheck::~TLiveCheck() { spinner_.Stop(); }

int TLiveCheck::Run() {
  search_.Start();
  // The search can end inside Start, for instance when no port opens. Ended has then set the exit
  // code already, and there is nothing left to loop for.
  if (!finished_) {
    Opened();
    loop_.Run();
  }
  return exitCode_;
}

void TLiveCheck::Opened() {
  std::string listening;
  // A port that already has a result is not being listened to, and PortDone has told its outcome.
  for (const listening::TPortTried& tried : search_.Outcome().tried)
    if (!tried.result) listening += (listening.empty() ? "" : ", ") + listening::Named(tried.port);
  err_ << "Listening on " << listening << " for a running receiver, at " << listening::RateList(options_.rates)
       << " baud in turn; nothing is sent." << std::endl;
  // From here on PortDone may redraw the progress; before, it would appear ahead of the line
  // above.
  listening_ = true;
  ShowProgress();
}

void TLiveCheck::PortDone(const listening::TPortTried& tried) {
  spinner_.Clear();
  if (tried.result->kind == listening::TLiveResult::kProven)
    WriteLiveVerdict(out_, tried.port, *tried.result, options_.json);
  else
    ReportPortOutcome(err_, tried, options_.rates, options_.timeout);
  // Ports that would not open are told before the line of those listened to.
  if (listening_ && !search_.Ended() && search_.Listening() > 0) ShowProgress();
}

void TLiveCheck::ShowProgress() {
  const listening::TSearchOutcome& outcome = search_.Outcome();
  if (outcome.tried.size() == 1) {
    spinner_.Show("listening at " + std::to_string(outcome.tried.front().baud) + " baud");
    return;
  }
  spinner_.Show("listening on " + std::to_string(search_.Listening()) + " of " +
                std::to_string(outcome.tried.size()) + " ports");
}

void TLiveCheck::Ended() {
  const listening::TSearchOutcome& outcome = search_.Outcome();
  // Ports still listening when the time ran out never came through PortDone, so they are reported
  // here. Those with a result are left out, or they would be told twice.
  if (outcome.timedOut) {
    spinner_.Clear();
    for (const listening::TPortTried& tried : outcome.tried)
      if (!tried.result) ReportPortOutcome(err_, tried, options_.rates, options_.timeout);
  }
  Finish(SearchExitCode(outcome));
}

void TLiveCheck::Stop(int signal) {
  // A stop that comes after the end must not replace the exit code already set.
  if (finished_) return;
  // One proven port is enough for a stopped run to count as a verdict; without one the exit code
  // carries the signal.
  const bool verdict = !search_.Outcome().Proven().empty();
  Finish(verdict ? kExitVerdict : kExitSignalBase + signal);
}

void TLiveCheck::Finish(int exitCode) {
  finished_ = true;
  exitCode_ = exitCode;
  spinner_.Stop();
  search_.End();
  loop_.Quit();
}

}  // namespace console
