#pragma once
// The health window's two fields as the user types them. Each throws
// std::invalid_argument with what the field takes.
#include <chrono>
#include <optional>
#include <string>

namespace win32 {

// "Listening time" in minutes, decimals allowed ("0.5"): above 0 up to
// 24 hours.
std::chrono::seconds ParseListeningMinutes(const std::string& text);

// "Antenna height (m)": empty for not given, else above 0 up to 1000.
std::optional<double> ParseAntennaMetres(const std::string& text);

}  // namespace win32
