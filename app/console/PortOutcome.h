#pragma once
// What the search for a running receiver found, as the console tells it: a
// port without a proven rate on standard error with its advice, and the
// exit code that tells a script the outcome of the whole search.
#include <chrono>
#include <optional>
#include <ostream>
#include <vector>

#include "app/listening/ReceiverSearch.h"

namespace console {

// tried has no proven rate. A port without a result was still listened to
// when timeout ended the search.
void ReportPortOutcome(std::ostream& err, const listening::TPortTried& tried, const std::vector<int>& rates,
                       std::optional<std::chrono::milliseconds> timeout);

// The best outcome of any port: a verdict, then (ended by its time limit)
// bytes without a rate or else silence; then bytes that were no NMEA, then
// silence, then a device gone, then the first port that would not open.
int SearchExitCode(const listening::TSearchOutcome& outcome);

}  // namespace console
