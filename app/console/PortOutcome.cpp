#include "app/console/PortOutcome.h"

#include <algorithm>
#include <string>

#include "app/console/CheckOptions.h"
#include "app/console/ExitCodes.h"
#include "app/console/OpenFailureExit.h"

namespace console {

void ReportPortOutcome(std::ostream& err, const listening::TPortTried& tried, const std::vector<int>& rates,
                       std::optional<std::chrono::milliseconds> timeout) {
  const listening::TCheckPort& port = tried.port;
  if (!tried.result) {
    const double seconds = std::chrono::duration<double>(timeout.value_or(std::chrono::milliseconds(0))).count();
    if (tried.heardBytes)
      err << "dozedodur-check: " << port.name << ": no rate proven within " << seconds << " s (listening at "
          << tried.baud << " baud)" << std::endl;
    else
      err << "dozedodur-check: " << port.name << " stayed silent for " << seconds << " s" << std::endl;
    return;
  }
  switch (tried.result->kind) {
    case listening::TLiveResult::kProven:
      return;
    case listening::TLiveResult::kSilent:
      err << "dozedodur-check: " << port.name << " is silent: no byte came for "
          << std::chrono::duration_cast<std::chrono::seconds>(listening::kSilentLineAfter).count() << " s at " << tried.baud
          << " baud; is the receiver on, and its data output wired to this port?" << std::endl;
      return;
    case listening::TLiveResult::kNoNmea:
      err << "dozedodur-check: " << port.name << ": bytes but no NMEA at any rate tried (" << listening::RateList(rates)
          << " baud); are data and ground swapped, an RS-422 pair reversed, or does the receiver send at a rate "
             "not tried?"
          << std::endl;
      return;
    case listening::TLiveResult::kGone:
      // The one telling of it: the port layer leaves it to the check.
      err << ("dozedodur-check: " + port.name + " went away; no verdict can come from it\n") << std::flush;
      return;
    case listening::TLiveResult::kFailed:
      ReportOpenFailure(err, port, tried.result->failure);
      return;
  }
}

int SearchExitCode(const listening::TSearchOutcome& outcome) {
  const auto& tried = outcome.tried;
  auto any = [&tried](listening::TLiveResult::TKind kind) {
    return std::any_of(tried.begin(), tried.end(), [kind](const listening::TPortTried& t) { return t.result && t.result->kind == kind; });
  };
  if (any(listening::TLiveResult::kProven)) return kExitVerdict;
  if (outcome.timedOut) {
    const bool heardBytes =
        std::any_of(tried.begin(), tried.end(), [](const listening::TPortTried& t) { return !t.result && t.heardBytes; });
    return heardBytes ? kExitNoBaudLine : kExitSilentLine;
  }
  if (any(listening::TLiveResult::kNoNmea)) return kExitNoNmea;
  if (any(listening::TLiveResult::kSilent)) return kExitSilentLine;
  if (any(listening::TLiveResult::kGone)) return kExitDeviceGone;
  for (const listening::TPortTried& t : tried)
    if (t.result && t.result->kind == listening::TLiveResult::kFailed) return OpenFailureExitCode(t.result->failure);
  return kExitFailure;
}

}  // namespace console
