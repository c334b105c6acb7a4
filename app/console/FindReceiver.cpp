/*
 * Searches several ports at once for a running receiver and settles which one to report on. Run
 * starts the search and stays in the loop until the search ends or a signal stops it; both go
 * through Finish. ChooseReceiverPort then turns the outcome into a port or an exit code: a single
 * proven port is taken, several are listed and perhaps asked about, and none leads to each port's
 * own message.
 */
#include "app/console/FindReceiver.h"

#include <istream>
#include <ostream>
#include <string>

#include "app/console/ExitCodes.h"
#include "app/console/LiveVerdict.h"
#include "app/console/PortOutcome.h"

namespace console {

namespace {

// "1 port", "2 ports".
std::string PortCount(std::size_t count) { return std::to_string(count) + (count == 1 ? " port" : " ports"); }

}  // namespace

TFindReceiver::TFindReceiver(TConsoleLoop& loop, std::vector<listening::TCheckPort> ports, const TCheckOptions& options,
                             std::ostream& err, bool spinnerOn)
    : loop_(loop),
      err_(err),
      rates_(options.rates),
      search_(loop, std::move(ports), options.rates, options.timeout),
      spinner_(loop, err, spinnerOn) {
  search_.OnPortDone = [this](const listening::TPortTried&) { ShowProgress(); };
  // The end of the search gives 0 even when no receiver was found; ChooseReceiverPort tells the
  // two apart from the outcome.
  search_.OnEnded = [this] { Finish(kExitVerdict); };
}

int TFindReceiver::Run() {
  err_ << "Looking for the receiver on " << PortCount(search_.Outcome().tried.size()) << " at once, at "
       << listening::RateList(rates_) << " baud in turn; nothing is sent." << std::endl;
  search_.Start();
  if (!finished_) {
    ShowProgress();
    loop_.Run();
  }
  return exitCode_;
}

void TFindReceiver::ShowProgress() {
  if (finished_) return;
  spinner_.Show("looking for the receiver: listening on " + std::to_string(search_.Listening()) + " of " +
                PortCount(search_.Outcome().tried.size()));
}

void TFindReceiver::Stop(int signal) {
  if (!finished_) Finish(kExitSignalBase + signal);
}

void TFindReceiver::Finish(int exitCode) {
  finished_ = true;
  exitCode_ = exitCode;
  spinner_.Stop();
  search_.End();
  loop_.Quit();
}

namespace {

void ListProven(std::ostream& err, const std::vector<const listening::TPortTried*>& proven) {
  for (std::size_t i = 0; i < proven.size(); ++i) {
    // Numbered from 1 in the order of the vector; AskNumber takes the 1 off again to give the
    // index.
    err << "  " << i + 1 << "  ";
    WriteLiveVerdict(err, proven[i]->port, *proven[i]->result, false);
  }
}

// The number typed, or nothing when the user gives none (Enter alone, end
// of input). A number out of range asks again.
std::optional<std::size_t> AskNumber(std::ostream& err, std::istream& in, std::size_t count) {
  for (;;) {
    err << "Which port's receiver to report on? Its number, 1 to " << count << " (Enter alone: none): "
        << std::flush;
    std::string answer;
    if (!std::getline(in, answer) || answer.find_first_not_of(" \t\r") == std::string::npos) return std::nullopt;
    std::size_t used = 0;
    unsigned long number = 0;
    try {
      // Throws when there is no number or it is too large, and used = 0 marks both. A typed -1
      // does not throw but wraps to the largest value, which the range test refuses.
      number = std::stoul(answer, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    // Only blanks may follow the number. With three ports, "2 " gives index 1, while "2x", "0" and
    // "4" ask again.
    if (used > 0 && answer.find_first_not_of(" \t\r", used) == std::string::npos && number >= 1 && number <= count)
      return number - 1;
  }
}

}  // namespace

TReceiverChoice ChooseReceiverPort(const listening::TSearchOutcome& outcome, const TCheckOptions& options, std::ostream& err,
                                   std::istream& in, bool ask) {
  // The choice returned holds its own copy of an entry, not one of these pointers.
  const std::vector<const listening::TPortTried*> proven = outcome.Proven();
  if (proven.size() == 1) {
    err << "Found the receiver on " << listening::Named(proven.front()->port) << ": NMEA at " << proven.front()->baud
        << " baud." << std::endl;
    return {*proven.front(), kExitVerdict};
  }
  if (proven.empty()) {
    std::string names;
    for (const listening::TPortTried& tried : outcome.tried) {
      // With no rate proven anywhere, each port's result is told first, and the summary with all
      // the names comes last.
      ReportPortOutcome(err, tried, options.rates, options.timeout);
      names += (names.empty() ? "" : ", ") + tried.port.name;
    }
    err << "dozedodur-check: no running receiver found on the " << PortCount(outcome.tried.size()) << " tried (" << names
        << ")" << std::endl;
    return {std::nullopt, SearchExitCode(outcome)};
  }
  err << "A running receiver on " << proven.size() << " ports:" << std::endl;
  ListProven(err, proven);
  if (ask) {
    // No answer is not an error of its own: it falls through to the hint about --port, the same as
    // when nobody can be asked.
    if (const std::optional<std::size_t> chosen = AskNumber(err, in, proven.size())) return {*proven[*chosen], kExitVerdict};
  }
  err << "dozedodur-check: choose the port to report on with --port" << std::endl;
  return {std::nullopt, kExitUsage};
}

}  // namespace console
