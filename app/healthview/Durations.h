#pragma once
// A duration as a window shows it: "45 s", "2 min 10 s", "10 min",
// "1 h 5 min".
#include <algorithm>
#include <chrono>
#include <string>

namespace healthview {

std::string DurationText(std::chrono::seconds duration);

}  // namespace healthview
