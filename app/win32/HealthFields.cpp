/*
 * Turns the two typed fields into checked values: blanks are trimmed, the rest must be one plain
 * decimal number, and the range is tested last. A failure throws with the typed text quoted.
 */
#include "app/win32/HealthFields.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "app/console/ReachOptions.h"
#include "app/healthview/HealthSession.h"

namespace win32 {

namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A decimal number with nothing around it but blanks.
std::optional<double> Decimal(std::string_view text) {
  text = Trimmed(text);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  // Parsing must end at the text's last character: "5 m" stops at the blank and "1e3" at the "e",
  // as the fixed format takes no exponent, so both give nothing.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace

std::chrono::seconds ParseListeningMinutes(const std::string& text) {
  const double longest = std::chrono::duration<double, std::ratio<60>>(healthview::kLongestListening).count();
  const auto minutes = Decimal(text);
  if (!minutes || *minutes <= 0.0 || *minutes > longest)
    throw std::invalid_argument("Listening time takes minutes, above 0 up to 1440 (24 hours), not \"" + text + "\".");
  // Rounded to whole seconds and never 0: "0.5" gives 30, while "0.001" is 0.06 seconds, rounds to
  // 0 and is raised to 1.
  return std::chrono::seconds(std::max<long long>(1, std::llround(*minutes * 60.0)));
}

std::optional<double> ParseAntennaMetres(const std::string& text) {
  if (Trimmed(text).empty()) return std::nullopt;
  const auto metres = Decimal(text);
  if (!metres || *metres <= 0.0 || *metres > console::kHighestAntennaMetres)
    throw std::invalid_argument("Antenna height takes the antenna's height above the water in metres, above 0 up "
                                "to 1000, or nothing, not \"" + text + "\".");
  return metres;
}

}  // namespace win32
