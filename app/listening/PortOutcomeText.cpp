/*
 * Picks the wording from how listening on the port ended: without a result the time limit is
 * named, otherwise the result's kind decides. The text gathers in one stream, which is returned at
 * the end.
 */
#include "app/listening/PortOutcomeText.h"

#include <sstream>

#include "app/OpenFailureNote.h"

namespace listening {

std::string PortOutcomeText(const TPortTried& tried, const std::vector<int>& rates,
                            std::optional<std::chrono::milliseconds> timeout) {
  const TCheckPort& port = tried.port;
  std::ostringstream text;
  if (!tried.result) {
    // Counted in double so that a fraction of a second shows: 2500 ms is written as 2.5 s.
    const double seconds = std::chrono::duration<double>(timeout.value_or(std::chrono::milliseconds(0))).count();
    if (tried.heardBytes)
      text << port.name << ": no rate proven within " << seconds << " s (listening at " << tried.baud << " baud)";
    else
      text << port.name << " stayed silent for " << seconds << " s";
    return text.str();
  }
  switch (tried.result->kind) {
    // Nothing has been written to the stream, so the text returned is empty.
    case TLiveResult::kProven:
      break;
    case TLiveResult::kSilent:
      text << port.name << " is silent: no byte came for "
           << std::chrono::duration_cast<std::chrono::seconds>(kSilentLineAfter).count() << " s at " << tried.baud
           << " baud; is the receiver on, and its data output wired to this port?";
      break;
    case TLiveResult::kNoNmea:
      // The whole list is named rather than tried.baud, since this verdict comes only after each
      // rate was shown wrong.
      text << port.name << ": bytes but no NMEA at any rate tried (" << RateList(rates)
           << " baud); are data and ground swapped, an RS-422 pair reversed, or does the receiver send at a rate "
              "not tried?";
      break;
    case TLiveResult::kGone:
      text << port.name << " went away; no verdict can come from it";
      break;
    case TLiveResult::kFailed:
      // The system's reason begins with the device, so a port named by its
      // path is not named twice.
      text << "cannot open " << (port.name == port.device ? "" : port.name + ": ")
           << OpenFailureReason(port.comNumber, tried.result->failure);
      break;
  }
  return text.str();
}

}  // namespace listening
