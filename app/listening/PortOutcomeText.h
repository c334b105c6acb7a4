#pragma once
// What one port gave in the search for a running receiver, in words with
// its advice, for a port without a proven rate: the console writes it after
// its name, a window shows it as it is.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/listening/ReceiverSearch.h"

namespace listening {

// tried has no proven rate (for a proven one: empty). A port without a
// result was still listened to when timeout ended the search.
std::string PortOutcomeText(const TPortTried& tried, const std::vector<int>& rates,
                            std::optional<std::chrono::milliseconds> timeout);

}  // namespace listening
