// The traffic picture: bars as high as each minute's messages, the bad
// checksums in front and marked under the axis, round ticks.
#include "app/pictures/TrafficPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "tests/pictures/PictureItems.h"

namespace pictures {
namespace {

using testing::ItemsOf;
using testing::Middle;

// Draws minute figures and measures the bars, marks and labels found in the display list. Bars
// picks the bars out by colour and returns them from left to right, so that the n-th bar can be
// matched with the n-th minute that has something to show. Heights are compared with one another
// and not with a fixed scale, which leaves the picture free to choose its axis.
struct TBar {
  double left, right, height;
};

// Bars of these colours (no outline: the legend's swatches have one), left
// to right.
std::vector<TBar> Bars(const TDisplayList& list, std::set<std::uint32_t> colours) {
  std::vector<TBar> bars;
  // The corners are expected to start at the top left and run clockwise: the first two give the
  // left and right edges, and the third lies on the bottom edge, so the height comes out positive.
  for (const TPath& p : ItemsOf<TPath>(list, [&](const TPath& p) {
         return p.fill && colours.contains(p.fill->rgb) && !p.stroke && p.points.size() == 4;
       }))
    bars.push_back({p.points[0].x, p.points[1].x, p.points[2].y - p.points[0].y});
  // Sorting merges full and paler bars into one sequence, whatever order they were drawn in.
  std::sort(bars.begin(), bars.end(), [](const TBar& a, const TBar& b) { return a.left < b.left; });
  return bars;
}

std::set<std::string> Labels(const TDisplayList& list) {
  std::set<std::string> labels;
  for (const TText& t : ItemsOf<TText>(list, [](const TText&) { return true; })) labels.insert(t.text);
  return labels;
}

health::TMinute Minute(std::uint64_t messages, std::uint64_t badChecksums) {
  health::TMinute minute;
  minute.messages = messages;
  minute.badChecksums = badChecksums;
  return minute;
}

TEST(TrafficPicture, BarsAndChecksumMarksFromTheMinuteFigures) {
  struct TCase {
    const char* name;
    std::deque<health::TMinute> minutes;
    std::int64_t firstMinute;
    bool lastInPart;
    std::set<std::string> ticks;  // some of the axes' labels
  };
  // The last case starts at minute 60 and spans 1440 minutes, so it ends at minute 1500 and the
  // labels 6 h, 12 h and 24 h (minutes 360, 720 and 1440) all fall inside it.
  const TCase cases[] = {
      {"a few minutes, one with a bad checksum among 120 messages",
       {Minute(120, 0), Minute(60, 1), Minute(0, 0), Minute(90, 0)}, 0, true, {"0", "50", "100", "150", "0 min", "3 min"}},
      {"a quiet hour: ticks every quarter",
       std::deque<health::TMinute>(60, Minute(7, 0)), 0, false, {"0", "2", "8", "0 min", "15 min", "60 min"}},
      {"the last day of a longer recording: ticks in hours",
       [] {
         std::deque<health::TMinute> day(24 * 60, Minute(300, 0));
         day[700] = Minute(40, 25);
         return day;
       }(),
       60, false, {"0", "300", "6 h", "12 h", "24 h"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TDisplayList list = testing::Blank(500, 520);
    DrawTraffic(list, {0, 0, 500, 520}, c.minutes, c.firstMinute, c.lastInPart);
    // Both colours are asked for together, because a last minute in part has its bar in the paler
    // one.
    const std::vector<TBar> bars = Bars(list, {kMessagesColour.rgb, kPartMinuteColour.rgb});
    // The last minute paler when it is not whole.
    EXPECT_EQ(Bars(list, {kPartMinuteColour.rgb}).size(), c.lastInPart ? 1u : 0u);
    // A minute without messages gets no bar. In the first case this holds 0, 1 and 3, so the third
    // bar belongs to minute 3.
    std::vector<std::size_t> heard;
    for (std::size_t i = 0; i < c.minutes.size(); ++i)
      if (c.minutes[i].messages > 0) heard.push_back(i);
    ASSERT_EQ(bars.size(), heard.size());
    const std::size_t tallest = static_cast<std::size_t>(
        std::max_element(c.minutes.begin(), c.minutes.end(),
                         [](const auto& a, const auto& b) { return a.messages < b.messages; }) -
        c.minutes.begin());
    // Height per message, taken from the tallest bar. In the first case that bar stands for 120
    // messages, so the bar for 60 must be half as high. The tallest minute has messages in every
    // case, so it is always found in heard.
    const double unit = bars[static_cast<std::size_t>(std::find(heard.begin(), heard.end(), tallest) - heard.begin())]
                            .height / static_cast<double>(c.minutes[tallest].messages);
    for (std::size_t bar = 0; bar < bars.size(); ++bar)
      EXPECT_NEAR(bars[bar].height, unit * static_cast<double>(c.minutes[heard[bar]].messages), 1e-6) << bar;

    // Each minute with bad checksums: its bar in front, and a mark under
    // the axis however few they were.
    const std::vector<TBar> bad = Bars(list, {kBadChecksumColour.rgb});
    const auto marks = ItemsOf<TPath>(list, [](const TPath& p) {
      return p.fill == kBadChecksumColour && p.points.size() == 3;
    });
    const auto withBad = std::count_if(c.minutes.begin(), c.minutes.end(), [](const auto& m) { return m.badChecksums; });
    ASSERT_EQ(bad.size(), static_cast<std::size_t>(withBad));
    ASSERT_EQ(marks.size(), bad.size());
    // Bars are sorted but marks keep their drawing order, so a case with several bad minutes would
    // need the marks drawn from left to right. The present cases have one at most.
    for (std::size_t i = 0; i < bad.size(); ++i) {
      const double x = Middle(marks[i]).x;
      EXPECT_TRUE(bad[i].left <= x && x <= bad[i].right);
    }
    const std::set<std::string> labels = Labels(list);
    // Further labels are allowed, since the set also holds the legend and any other text of the
    // picture.
    for (const std::string& tick : c.ticks) EXPECT_TRUE(labels.contains(tick)) << tick;
  }
}

TEST(TrafficPicture, NoMinuteFiguresSaysSo) {
  TDisplayList list = testing::Blank(500, 520);
  DrawTraffic(list, {0, 0, 500, 520}, {}, 0, false);
  EXPECT_TRUE(Labels(list).contains("No minute figures: no time to count them by."));
  EXPECT_TRUE(Bars(list, {kMessagesColour.rgb}).empty());
}

}  // namespace
}  // namespace pictures
