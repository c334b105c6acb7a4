/*
 * Judges the measured figures into a THealthReport and writes its reach and minute-by-minute
 * parts, as text rows and as JSON. JudgeFigures comes first: it stores the assessment, the horizon
 * and the figures which the other functions then read. ReachRows, MinuteRows and ReachJson use
 * report.figures without a check, so their callers test it. In the text the minutes are grouped by
 * Line and drawn by Marks; the JSON lists each minute kept.
 */
#include "app/report/ReachReport.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/report/JsonText.h"
#include "app/health/ReachNotes.h"

namespace report {

namespace {

using health::TFarthest;
using health::TReachFigures;
using health::TReachKind;

// Strings, not chars, because a block character takes several bytes in UTF-8. Both tables hold
// kLevels marks, lowest first, and are indexed by the same level; change them together.
constexpr const char* kBlocks[] = {"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
constexpr const char kAscii[] = "_.:-=+*#";
constexpr std::size_t kLevels = 8;
// Marks on one line: the label's column and these fit in 80 columns.
constexpr std::size_t kMostMarks = 50;

// The remainder is taken after rounding, so 359.6 becomes "000" and not "360"; 7.2 becomes "007".
// The bearing must not be negative: the padding counts on at most three digits.
std::string Degrees(double bearing) {
  const long whole = std::lround(bearing) % 360;
  const std::string digits = std::to_string(whole);
  return std::string(3 - digits.size(), '0') + digits;
}

// The sign turns into the letter: -33.5 with 'N' and 'S' gives "33.50000 S". Zero takes the
// positive letter.
std::string Coordinate(double value, char positive, char negative) {
  return Fixed(std::fabs(value), 5) + " " + (value < 0 ? negative : positive);
}

std::string Farthest(const TFarthest& farthest) {
  return Fixed(farthest.distanceNm, 1) + " nm, bearing " + Degrees(farthest.bearingDegrees) + ", MMSI " +
         Mmsi(farthest.mmsi);
}

const char* const kKindLabels[health::kReachKinds] = {"class A ships", "class B ships", "base stations",
                                                      "aids to navigation"};
const char* const kKindKeys[health::kReachKinds] = {"class_a", "class_b", "base_stations", "aids"};

// The farthest of each class with its MMSI, then the number of ships in the sector. A class not
// heard is left out, and the comma appears only when both are there.
std::string SectorText(const health::TSectorReach& sector) {
  if (sector.ships == 0) return "no ship";
  std::string text;
  if (sector.classA) text += "class A " + Fixed(sector.classA->distanceNm, 1) + " nm (" + Mmsi(sector.classA->mmsi) + ")";
  if (sector.classB)
    text += (text.empty() ? "" : ", ") + std::string("class B ") + Fixed(sector.classB->distanceNm, 1) + " nm (" +
            Mmsi(sector.classB->mmsi) + ")";
  return text + "; " + std::to_string(sector.ships) + (sector.ships == 1 ? " ship" : " ships");
}

// The bearing wraps at 360 as in Degrees but stays a plain number, 7 and not "007", since JSON
// numbers may not start with extra zeros.
std::string FarthestJson(const std::optional<TFarthest>& farthest) {
  if (!farthest) return "null";
  return "{\"distance_nm\": " + Fixed(farthest->distanceNm, 1) + ", \"bearing\": " +
         std::to_string(std::lround(farthest->bearingDegrees) % 360) + ", \"mmsi\": " + JsonString(Mmsi(farthest->mmsi)) +
         "}";
}

std::string OrNull(const std::optional<double>& value, int decimals) {
  return value ? Fixed(*value, decimals) : std::string("null");
}

// The minutes' figure `of`, in marks of `per` minutes each (the highest of
// them), with its highest value.
struct TMarkLine {
  // An empty entry means that none of the mark's minutes had a value, which is drawn differently
  // from a zero.
  std::vector<std::optional<double>> values;
  std::optional<double> highest;
};

// Takes the highest value of each group, so a short peak survives the grouping: minutes of 2, none
// and 5 make one mark of 5. The last group may be shorter than the others.
TMarkLine Line(const std::deque<health::TMinute>& minutes, std::size_t per,
               const std::function<std::optional<double>(const health::TMinute&)>& of) {
  TMarkLine line;
  for (std::size_t from = 0; from < minutes.size(); from += per) {
    std::optional<double> mark;
    for (std::size_t i = from; i < std::min(from + per, minutes.size()); ++i)
      if (const auto value = of(minutes[i]); value && (!mark || *value > *mark)) mark = value;
    if (mark && (!line.highest || *mark > *line.highest)) line.highest = mark;
    line.values.push_back(mark);
  }
  return line;
}

template <typename T>
std::string Array(const std::deque<health::TMinute>& minutes, T of) {
  std::string json = "[";
  for (std::size_t i = 0; i < minutes.size(); ++i) json += (i ? ", " : "") + of(minutes[i]);
  return json + "]";
}

}  // namespace

// The antenna's height must be in the report before this call. Assess replaces the assessment, so
// the reach's notes are appended after it; the other way round they would be lost, and a repeated
// call does not pile them up. The figures are moved into the report last, once both judgements
// have read them.
void JudgeFigures(THealthReport& report, health::THealthFigures figures) {
  report.assessment = health::Assess(figures);
  health::TReachJudgement reach = health::JudgeReach(figures.reach, report.antennaMetres);
  report.horizonNm = reach.horizonNm;
  report.shareOfHorizon = reach.shareOfHorizon;
  for (health::TFinding& note : reach.notes) report.assessment.findings.push_back(std::move(note));
  report.figures = std::move(figures);
}

// Each row is scaled to its own highest value, so heights cannot be compared between rows. In
// ASCII, the values 0, 1, 5, 10 and none give "_.=# ": 5 of 10 is 3.5 of the 7 steps, rounded up
// to 4.
std::string Marks(const std::vector<std::optional<double>>& values, bool blockCharacters) {
  double highest = 0.0;
  for (const auto& value : values)
    if (value) highest = std::max(highest, *value);
  std::string marks;
  for (const auto& value : values) {
    if (!value) {
      marks += ' ';
      continue;
    }
    std::size_t level = 0;
    // Rounding up and the lower limit of 1 keep a small value above zero from looking like none.
    // Level 0 is left for zero, which also avoids dividing by a highest value of 0.
    if (*value > 0.0 && highest > 0.0)
      level = std::clamp<std::size_t>(static_cast<std::size_t>(std::ceil(*value / highest * (kLevels - 1))), 1,
                                      kLevels - 1);
    if (blockCharacters)
      marks += kBlocks[level];
    else
      marks += kAscii[level];
  }
  return marks;
}

void ReachRows(TTextReport& text, const THealthReport& report) {
  const TReachFigures& reach = report.figures->reach;
  // Distances and bearings need a place to start from, so the section is then just this heading.
  if (!reach.ownPosition) {
    text.Section("Reach: not measured, no own position (no GPS fix, no --position)");
    return;
  }
  text.Section("Reach from " + Coordinate(reach.ownPosition->latitude, 'N', 'S') + ", " +
               Coordinate(reach.ownPosition->longitude, 'E', 'W') +
               (report.positionGiven ? " (given)" : " (the GPS's fix)"));
  for (std::size_t kind = 0; kind < health::kReachKinds; ++kind) {
    const health::TKindReach& k = reach.kinds[kind];
    text.Row(kKindLabels[kind], (k.farthest ? Farthest(*k.farthest) + "; " : std::string()) +
                                    std::to_string(k.stations) + " placed");
  }
  if (report.horizonNm)
    text.Row("radio horizon", Fixed(*report.horizonNm, 1) + " nm to a class A ship's antenna" +
                                  (report.shareOfHorizon
                                       ? "; the farthest at " + std::to_string(std::lround(*report.shareOfHorizon * 100)) +
                                             "% of it"
                                       : std::string()));
  // Sectors without ships get their row too, so a blind direction shows as "no ship".
  for (std::size_t sector = 0; sector < health::kSectors; ++sector)
    text.Row("bearing " + Degrees(static_cast<double>(sector) * health::kSectorDegrees), SectorText(reach.sectors[sector]));
  text.Row("left out", std::to_string(reach.relayed) + " relayed, " + std::to_string(reach.longRange) +
                           " long-range (type 27), " + std::to_string(reach.wildPositions) + " disagreeing positions");
}

void MinuteRows(TTextReport& text, const THealthReport& report) {
  // Whole minutes only, once there is one: a last minute of a few seconds
  // would look like a drop in reception.
  std::deque<health::TMinute> minutes = report.figures->minutes;
  // The whole minutes still held: those listened to, less the ones before firstMinute. With 60000
  // ms to the minute, 750000 ms and a firstMinute of 10 leave 12 - 10 = 2, so a third, unfinished
  // minute is dropped. The limit of at least 1 below keeps the very first minute while it is
  // running. Only a copy is shortened; MinutesJson writes them all.
  const std::int64_t whole = report.figures->listenedMs / health::kMinuteMs - report.figures->firstMinute;
  while (static_cast<std::int64_t>(minutes.size()) > std::max<std::int64_t>(whole, 1)) minutes.pop_back();
  if (minutes.empty()) return;
  // Rounded up, so that the marks never exceed kMostMarks: 50 minutes give 1 each, 51 give 2 and
  // so 26 marks, 120 give 3 and so 40.
  const std::size_t per = (minutes.size() + kMostMarks - 1) / kMostMarks;
  text.Section("Minute by minute (" + std::to_string(minutes.size()) + " min; a mark " +
               (per == 1 ? std::string("a minute") : "the highest of " + std::to_string(per) + " minutes") + ")");
  struct TFigure {
    const char* label;
    std::function<std::optional<double>(const health::TMinute&)> of;
    int decimals;
    const char* unit;
  };
  // The three counts always have a value, so a minute without messages draws the lowest mark. The
  // distance may be missing, and then leaves a gap.
  const TFigure figures[] = {
      {"messages", [](const health::TMinute& m) { return std::optional<double>(static_cast<double>(m.messages)); }, 0, ""},
      {"ships", [](const health::TMinute& m) { return std::optional<double>(static_cast<double>(m.ships)); }, 0, ""},
      {"bad checksums",
       [](const health::TMinute& m) { return std::optional<double>(static_cast<double>(m.badChecksums)); }, 0, ""},
      {"farthest class A", [](const health::TMinute& m) { return m.farthestClassANm; }, 1, " nm"},
  };
  for (const TFigure& figure : figures) {
    const TMarkLine line = Line(minutes, per, figure.of);
    text.Row(figure.label, Marks(line.values, report.blockCharacters) + "  " +
                               (line.highest ? "up to " + Fixed(*line.highest, figure.decimals) + figure.unit
                                             : std::string("none")));
  }
}

std::string ReachJson(const THealthReport& report) {
  const TReachFigures& reach = report.figures->reach;
  // Unlike ReachRows, this goes on without an own position: it becomes null and the other keys are
  // written all the same.
  std::string json = "{\"own_position\": ";
  json += reach.ownPosition ? "{\"latitude\": " + Fixed(reach.ownPosition->latitude, 6) + ", \"longitude\": " +
                                  Fixed(reach.ownPosition->longitude, 6) + ", \"given\": " +
                                  (report.positionGiven ? "true" : "false") + "}"
                            : std::string("null");
  json += ", \"kinds\": {";
  for (std::size_t kind = 0; kind < health::kReachKinds; ++kind)
    json += (kind ? ", \"" : "\"") + std::string(kKindKeys[kind]) + "\": {\"stations\": " +
            std::to_string(reach.kinds[kind].stations) + ", \"farthest\": " + FarthestJson(reach.kinds[kind].farthest) +
            "}";
  json += "}, \"sectors\": [";
  for (std::size_t sector = 0; sector < health::kSectors; ++sector) {
    const health::TSectorReach& s = reach.sectors[sector];
    // Multiplied before dividing, so that the integer division does not cut the sector's width
    // first and add up the loss.
    json += (sector ? ", " : "") + std::string("{\"bearing\": ") + std::to_string(sector * 360 / health::kSectors) +
            ", \"ships\": " + std::to_string(s.ships) + ", \"class_a\": " + FarthestJson(s.classA) +
            ", \"class_b\": " + FarthestJson(s.classB) + "}";
  }
  return json + "], \"antenna_height_m\": " + OrNull(report.antennaMetres, 1) +
         ", \"horizon_nm\": " + OrNull(report.horizonNm, 1) +
         ", \"share_of_horizon\": " + OrNull(report.shareOfHorizon, 2) +
         ", \"positions\": " + std::to_string(reach.positions) + ", \"relayed\": " + std::to_string(reach.relayed) +
         ", \"long_range\": " + std::to_string(reach.longRange) +
         ", \"disagreeing_positions\": " + std::to_string(reach.wildPositions) + "}";
}

// The four arrays run in parallel: element i of each belongs to minute first + i. A minute without
// a class A distance holds null, which keeps the positions in step.
std::string MinutesJson(const health::THealthFigures& figures) {
  const auto& minutes = figures.minutes;
  const auto count = [](std::uint64_t value) { return std::to_string(value); };
  return "{\"first\": " + std::to_string(figures.firstMinute) +
         ", \"messages\": " + Array(minutes, [&](const health::TMinute& m) { return count(m.messages); }) +
         ", \"ships\": " + Array(minutes, [&](const health::TMinute& m) { return count(m.ships); }) +
         ", \"bad_checksums\": " + Array(minutes, [&](const health::TMinute& m) { return count(m.badChecksums); }) +
         ", \"farthest_class_a_nm\": " +
         Array(minutes, [](const health::TMinute& m) { return OrNull(m.farthestClassANm, 1); }) + "}";
}

}  // namespace report
