/*
 * Lays the per-minute counts out as a bar chart and appends it to the display list. DrawTraffic
 * first finds the highest count and the scale, then adds axes, bars and legend in that order.
 * Later items lie over earlier ones, so the grid stays behind the bars and the narrow bad-checksum
 * bars in front of the wide ones. Axes and bars share one plot rectangle and the same top value,
 * so that heights and ticks agree.
 */
#include "app/pictures/TrafficPicture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/pictures/RoundSteps.h"
#include "app/pictures/TextSizes.h"

namespace pictures {

namespace {

constexpr int kMostTicks = 5;
constexpr double kMarkHeight = 7.0;

// Minutes' ticks: round in minutes up to an hour, then in hours.
double MinuteStep(double minutes) {
  // Takes the first step that spans the time in five: for 37 minutes, 5 reaches only 25, so 10 is
  // taken.
  for (const double step : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 180.0, 360.0})
    if (step * kMostTicks >= minutes) return step;
  // Above 1800 minutes the step stays at half a day, and the number of ticks grows with the time.
  return 720.0;
}

std::string MinuteLabel(double minute, double step) {
  return step >= 60.0 ? RoundFigure(minute / 60.0) + " h" : RoundFigure(minute) + " min";
}

struct TPlot {
  double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0;
};

// mostMessages and minutes are divisors here and must be above zero; DrawTraffic sees to both.
void DrawAxes(TDisplayList& list, const TPlot& plot, double mostMessages, double messageStep, double firstMinute,
              double minutes) {
  const TStroke axis{colours::kBlack, 1.0};
  const TStroke grid{colours::kLightGrey, 0.75};
  // The small allowance keeps the top tick when repeated adding overshoots by a rounding error.
  for (double value = 0.0; value <= mostMessages + 1e-9; value += messageStep) {
    const double y = plot.bottom - (plot.bottom - plot.top) * value / mostMessages;
    if (value > 0) list.items.push_back(TLine{{plot.left, y}, {plot.right, y}, grid});
    list.items.push_back(TLine{{plot.left - 4, y}, {plot.left, y}, axis});
    list.items.push_back(
        TText{RoundFigure(value), {plot.left - 6, y}, THAlign::kRight, TVAlign::kMiddle, kLabelSize, colours::kDarkGrey});
  }
  const double step = MinuteStep(minutes);
  // Ticks stand at multiples of the step, not at the plot's edge: from minute 7 with step 5 the
  // first is at 10.
  for (double minute = std::ceil(firstMinute / step) * step; minute <= firstMinute + minutes + 1e-9; minute += step) {
    const double x = plot.left + (plot.right - plot.left) * (minute - firstMinute) / minutes;
    list.items.push_back(TLine{{x, plot.bottom}, {x, plot.bottom + 4}, axis});
    // The marks under the axis end 9 units below it, so labels starting at 13 stay clear of them.
    list.items.push_back(TText{MinuteLabel(minute, step), {x, plot.bottom + kMarkHeight + 6}, THAlign::kCentre,
                               TVAlign::kTop, kLabelSize, colours::kDarkGrey});
  }
  list.items.push_back(TLine{{plot.left, plot.top}, {plot.left, plot.bottom}, axis});
  list.items.push_back(TLine{{plot.left, plot.bottom}, {plot.right, plot.bottom}, axis});
}

TPath Box(double left, double right, double top, double bottom, TColour fill,
         std::optional<TStroke> stroke = std::nullopt) {
  return TPath{{{left, top}, {right, top}, {right, bottom}, {left, bottom}}, true, fill, stroke};
}

void DrawLegend(TDisplayList& list, const TFrame& frame, std::uint64_t badChecksums, bool lastInPart) {
  struct TEntry {
    TColour colour;
    std::string text;
  };
  std::vector<TEntry> entries = {{kMessagesColour, "AIS messages a minute"},
                                 {kBadChecksumColour, "bad checksums (" + std::to_string(badChecksums) + " in all)"}};
  if (lastInPart) entries.push_back({kPartMinuteColour, "the last minute, in part"});
  const TStroke outline{colours::kDarkGrey, 0.5};
  // Two columns, filled row by row: the third entry has i 2, so it opens the second row.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const double x = frame.x + 14 + frame.width / 2 * static_cast<double>(i % 2);
    const double y = frame.y + frame.height - 30 + 16 * static_cast<double>(i / 2);
    list.items.push_back(Box(x - 6, x + 6, y - 5, y + 5, entries[i].colour, outline));
    list.items.push_back(TText{entries[i].text, {x + 12, y}, THAlign::kLeft, TVAlign::kMiddle, kLabelSize});
  }
}

}  // namespace

void DrawTraffic(TDisplayList& list, const TFrame& frame, const std::deque<health::TMinute>& minutes,
                 std::int64_t firstMinute, bool lastInPart) {
  list.items.push_back(TText{"Traffic minute by minute", {frame.x + frame.width / 2, frame.y + 6}, THAlign::kCentre,
                             TVAlign::kTop, kTitleSize, colours::kBlack, true});
  // Must return before the number of minutes, zero here, becomes a divisor.
  if (minutes.empty()) {
    list.items.push_back(TText{"No minute figures: no time to count them by.",
                               {frame.x + frame.width / 2, frame.y + frame.height / 2}, THAlign::kCentre,
                               TVAlign::kMiddle, kLabelSize + 2});
    return;
  }
  std::uint64_t most = 0;
  std::uint64_t badChecksums = 0;
  for (const health::TMinute& minute : minutes) {
    // Bad checksums count towards the peak too, so that a minute with more of them than messages
    // still fits the plot.
    most = std::max({most, minute.messages, minute.badChecksums});
    badChecksums += minute.badChecksums;
  }
  const double messageStep = RoundStep(static_cast<double>(most), kMostTicks, 1.0);
  // A peak of 23 gives step 5 and top 25. With all counts zero the step is 1 and the max keeps top
  // at 1, because the heights are divided by it.
  const double top = std::max(1.0, std::ceil(static_cast<double>(most) / messageStep)) * messageStep;
  const TPlot plot{frame.x + 48, frame.x + frame.width - 16, frame.y + kTitleSize + 22,
                   frame.y + frame.height - 72};
  const double count = static_cast<double>(minutes.size());
  DrawAxes(list, plot, top, messageStep, static_cast<double>(firstMinute), count);
  const double width = (plot.right - plot.left) / count;
  // Each side of a bar gives up 15 percent of its slot; slots of 4 units or narrower are filled
  // whole.
  const double gap = width > 4 ? width * 0.15 : 0.0;
  auto height = [&](std::uint64_t value) { return (plot.bottom - plot.top) * static_cast<double>(value) / top; };
  for (std::size_t i = 0; i < minutes.size(); ++i) {
    const double left = plot.left + width * static_cast<double>(i) + gap;
    const double right = left + width - 2 * gap;
    const health::TMinute& minute = minutes[i];
    const bool inPart = lastInPart && i + 1 == minutes.size();
    if (minute.messages > 0)
      list.items.push_back(Box(left, right, plot.bottom - height(minute.messages), plot.bottom,
                               inPart ? kPartMinuteColour : kMessagesColour));
    if (minute.badChecksums == 0) continue;
    // Half the width of the messages bar and centred, so that the bar behind shows on both sides.
    list.items.push_back(Box(left + (right - left) / 4, right - (right - left) / 4,
                             plot.bottom - height(minute.badChecksums), plot.bottom, kBadChecksumColour));
    const double middle = (left + right) / 2;
    list.items.push_back(TPath{{{middle, plot.bottom + 2}, {middle + 4, plot.bottom + 2 + kMarkHeight},
                                {middle - 4, plot.bottom + 2 + kMarkHeight}},
                               true, kBadChecksumColour, std::nullopt});
  }
  DrawLegend(list, frame, badChecksums, lastInPart);
}

}  // namespace pictures
