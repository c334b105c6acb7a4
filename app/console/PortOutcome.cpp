/*
 * Tells a search's outcome twice: as a line of advice for a person, port by port, and as one exit
 * code for the whole search.
 */
#include "app/console/PortOutcome.h"

#include <algorithm>
#include <string>

#include "app/console/ExitCodes.h"
#include "app/console/OpenFailureExit.h"
#include "app/listening/PortOutcomeText.h"

namespace console {

void ReportPortOutcome(std::ostream& err, const listening::TPortTried& tried, const std::vector<int>& rates,
                       std::optional<std::chrono::milliseconds> timeout) {
  if (tried.result && tried.result->kind == listening::TLiveResult::kProven) return;
  // Joined into one string first, so the line goes to the stream in a single write.
  err << ("dozedodur-check: " + listening::PortOutcomeText(tried, rates, timeout) + "\n") << std::flush;
}

int SearchExitCode(const listening::TSearchOutcome& outcome) {
  const auto& tried = outcome.tried;
  auto any = [&tried](listening::TLiveResult::TKind kind) {
    return std::any_of(tried.begin(), tried.end(), [kind](const listening::TPortTried& t) { return t.result && t.result->kind == kind; });
  };
  // One proven port outweighs every other outcome, a time limit included.
  if (any(listening::TLiveResult::kProven)) return kExitVerdict;
  if (outcome.timedOut) {
    const bool heardBytes =
        std::any_of(tried.begin(), tried.end(), [](const listening::TPortTried& t) { return !t.result && t.heardBytes; });
    // After a time limit only the ports still without a result count: if one port ended with no
    // NMEA and the other heard nothing, the code is that of a silent line.
    return heardBytes ? kExitNoBaudLine : kExitSilentLine;
  }
  if (any(listening::TLiveResult::kNoNmea)) return kExitNoNmea;
  if (any(listening::TLiveResult::kSilent)) return kExitSilentLine;
  if (any(listening::TLiveResult::kGone)) return kExitDeviceGone;
  // With several failed ports, the first in the list gives the reason.
  for (const listening::TPortTried& t : tried)
    if (t.result && t.result->kind == listening::TLiveResult::kFailed) return OpenFailureExitCode(t.result->failure);
  return kExitFailure;
}

}  // namespace console
