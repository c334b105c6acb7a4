/*
 * Keeps one check per port in checks_, in the same order as ports_, so that index i names the port
 * of a check that will not open. Run opens them in turn, then blocks in the one shared loop, and
 * afterwards picks a single exit code from those of the checks. Stop passes the signal on to each
 * check.
 */
#include "app/console/PowerUpAllPorts.h"

#include <optional>

#include "app/console/ExitCodes.h"
#include "app/console/OpenFailureExit.h"

namespace console {

TPowerUpAllPorts::TPowerUpAllPorts(TConsoleLoop& loop, std::vector<listening::TCheckPort> ports, const TCheckOptions& options,
                                   std::ostream& out, std::ostream& err, bool spinnerOn)
    : loop_(loop), err_(err), ports_(std::move(ports)) {
  // One spinner on the terminal's line is enough.
  for (const listening::TCheckPort& port : ports_)
    checks_.push_back(std::make_unique<TConsoleCheck>(loop, port, options, out, err, spinnerOn && checks_.empty()));
}

int TPowerUpAllPorts::Run() {
  std::optional<int> firstFailure;
  bool anyOpen = false;
  for (std::size_t i = 0; i < checks_.size(); ++i) {
    try {
      checks_[i]->Open();
      anyOpen = true;
    } catch (...) {
      const int code = ReportOpenFailure(err_, ports_[i], std::current_exception());
      if (!firstFailure) firstFailure = code;
    }
  }
  // With every port failed the loop is not entered and the first failure's code is returned. An
  // empty list has no failure to give, hence the fallback.
  if (!anyOpen) return firstFailure.value_or(kExitNoSuchPort);
  loop_.Run();
  // A verdict on any port, or else the outcome of the check that ended.
  std::optional<int> ended;
  for (const auto& check : checks_) {
    const std::optional<int> code = check->ExitCode();
    if (code == kExitVerdict) return kExitVerdict;
    if (code && !ended) ended = code;
  }
  // Reached without a verdict: the first code in port order, not in order of time.
  return ended.value_or(kExitFailure);
}

void TPowerUpAllPorts::Stop(int signal) {
  for (const auto& check : checks_) check->Stop(signal);
}

}  // namespace console
