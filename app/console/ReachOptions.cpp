/*
 * Turns the text of the two options into checked numbers. Both parsers go through Decimal, which
 * returns nullopt rather than throwing, so that each can word the message for its own option.
 */
#include "app/console/ReachOptions.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace console {

namespace {

// A whole decimal number, nothing around it.
std::optional<double> Decimal(std::string_view text) {
  // std::from_chars takes a leading minus but no plus.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  // from_chars stops at the first character it cannot use, so "51.4N" parses but leaves end short
  // of the text's end. It also accepts "inf" and "nan"; a NaN would pass the range checks of the
  // callers, since its comparisons are false.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace

health::TPoint ParsePosition(const std::string& text) {
  const std::size_t comma = text.find(',');
  // Split at the first comma; a second one stays in the longitude's text and makes Decimal refuse
  // it.
  const auto latitude = comma == std::string::npos ? std::nullopt : Decimal(std::string_view(text).substr(0, comma));
  const auto longitude = comma == std::string::npos ? std::nullopt : Decimal(std::string_view(text).substr(comma + 1));
  if (!latitude || !longitude || std::fabs(*latitude) > 90.0 || std::fabs(*longitude) > 180.0)
    throw std::invalid_argument("--position takes decimal degrees, latitude (-90 to 90, north positive) then "
                                "longitude (-180 to 180, east positive), as --position 51.4775,-0.4614, not \"" +
                                text + "\"");
  return {*latitude, *longitude};
}

double ParseAntennaHeight(const std::string& text) {
  const auto metres = Decimal(text);
  if (!metres || *metres <= 0.0 || *metres > kHighestAntennaMetres)
    throw std::invalid_argument("--antenna-height takes the antenna's height above the water in metres, above 0 "
                                "up to 1000, not \"" + text + "\"");
  return *metres;
}

}  // namespace console
