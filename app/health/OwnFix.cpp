/*
 * Reads the receiver's position out of one GPS sentence. ReadOwnFix splits the sentence at its
 * commas, lets the sentence type choose the validity field, and hands the place of the latitude to
 * Point, which has Coordinate check and convert each half. A failed check at any step gives no
 * position rather than a partial one.
 */
#include "app/health/OwnFix.h"

#include <array>
#include <charconv>
#include <cstddef>

namespace health {

namespace {

// Enough for the fields read here; later fields are not split.
constexpr std::size_t kFieldsRead = 8;
using TFields = std::array<std::string_view, kFieldsRead>;

// Fields the sentence lacks stay empty, so callers may index up to kFieldsRead - 1 without
// checking the length.
TFields Split(std::string_view sentence) {
  TFields fields{};
  std::size_t from = 0;
  for (std::string_view& field : fields) {
    const std::size_t comma = sentence.find(',', from);
    field = sentence.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  return fields;
}

// ddmm.mmmm (latitude) or dddmm.mmmm (longitude) with its hemisphere letter.
std::optional<double> Coordinate(std::string_view value, std::string_view hemisphere, char positive, char negative,
                                 int degreeDigits, double limit) {
  // Two digits of minutes at least must follow the degrees; this also keeps minutesAt inside the
  // value.
  if (value.size() < static_cast<std::size_t>(degreeDigits) + 2 || hemisphere.size() != 1) return std::nullopt;
  if (hemisphere[0] != positive && hemisphere[0] != negative) return std::nullopt;
  int degrees = 0;
  const char* minutesAt = value.data() + degreeDigits;
  const auto [degreesEnd, degreesError] = std::from_chars(value.data(), minutesAt, degrees);
  // from_chars stops quietly at the first character that is no digit, so its end must be checked
  // as well as its error.
  if (degreesError != std::errc() || degreesEnd != minutesAt) return std::nullopt;
  double minutes = 0.0;
  const auto [minutesEnd, minutesError] = std::from_chars(minutesAt, value.data() + value.size(), minutes);
  if (minutesError != std::errc() || minutesEnd != value.data() + value.size()) return std::nullopt;
  if (minutes < 0.0 || minutes >= 60.0) return std::nullopt;
  // 4807.038 with two degree digits is 48 + 7.038 / 60 = 48.1173 degrees.
  const double result = degrees + minutes / 60.0;
  if (result > limit) return std::nullopt;
  return hemisphere[0] == positive ? result : -result;
}

// The four fields follow one another: latitude, N or S, longitude, E or W.
std::optional<TPoint> Point(const TFields& fields, std::size_t latitudeField) {
  const auto latitude = Coordinate(fields[latitudeField], fields[latitudeField + 1], 'N', 'S', 2, 90.0);
  const auto longitude = Coordinate(fields[latitudeField + 2], fields[latitudeField + 3], 'E', 'W', 3, 180.0);
  if (!latitude || !longitude) return std::nullopt;
  return TPoint{*latitude, *longitude};
}

// GNS's mode: one letter a system; 'N' for each without a fix.
bool GnsHasFix(std::string_view mode) { return mode.find_first_not_of('N') != std::string_view::npos; }

}  // namespace

std::optional<TPoint> ReadOwnFix(std::string_view sentence) {
  // Six characters, as in "$GPRMC", are needed for the type; the two talker letters are skipped,
  // so any GPS system's sentence is read.
  if (sentence.size() < 6 || sentence[0] != '$') return std::nullopt;
  const std::string_view type = sentence.substr(3, 3);
  const TFields fields = Split(sentence);
  if (type == "RMC" && fields[2] == "A") return Point(fields, 3);
  // Quality 0 means no fix, and an empty field is taken the same way.
  if (type == "GGA" && !fields[6].empty() && fields[6] != "0") return Point(fields, 2);
  if (type == "GNS" && GnsHasFix(fields[6])) return Point(fields, 2);
  if (type == "GLL" && fields[6] == "A") return Point(fields, 1);
  return std::nullopt;
}

}  // namespace health
