// The minute lines' marks, and the reach's options as typed.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/console/ReachOptions.h"
#include "app/report/ReachReport.h"

namespace console {
namespace {

// A mark rises with the value's share of the highest, here 14: 7 is a half and gives '=', 3.5 a
// quarter and gives ':', and 1 still gets '.', apart from the '_' of 0. A missing value leaves a
// space, so the marks after it keep their places.
TEST(Marks, ScaledToTheHighestWithNoneAndNoValueApart) {
  const std::vector<std::optional<double>> values = {0.0, 1.0, 7.0, 14.0, std::nullopt, 3.5};
  EXPECT_EQ(report::Marks(values, false), "_.=# :");
  EXPECT_EQ(report::Marks(values, true), "▁▂▅█ ▃");
  // All none: the lowest mark, not a division by nothing.
  EXPECT_EQ(report::Marks({0.0, 0.0}, false), "__");
  // With no values there is no highest to scale by, and no mark.
  EXPECT_EQ(report::Marks({}, true), "");
}

TEST(ReachOptions, PositionsAndHeightsAsTypedOrRefused) {
  struct TCase {
    std::string text;
    std::optional<health::TPoint> position;
  };
  // The ends of both ranges are taken. 1e1 would be 10 and within range, so it is refused for its
  // form alone.
  const TCase positions[] = {
      {"51.4775,-0.4614", health::TPoint{51.4775, -0.4614}},
      {"-33.5,+151", health::TPoint{-33.5, 151.0}},
      {"90,180", health::TPoint{90.0, 180.0}},
      {"-90,-180", health::TPoint{-90.0, -180.0}},
      {"90.0001,0", std::nullopt},
      {"0,-180.5", std::nullopt},
      {"51.4775", std::nullopt},
      {"51.4775,", std::nullopt},
      {",0", std::nullopt},
      {"51.4775;-0.4614", std::nullopt},
      {"51.4775,-0.4614,3", std::nullopt},
      {"1e1,0", std::nullopt},
      {"inf,0", std::nullopt},
      {"51 N,0", std::nullopt},
  };
  for (const TCase& c : positions) {
    if (c.position) {
      const health::TPoint point = ParsePosition(c.text);
      // Compared exactly: the text must parse to the same double as the literal.
      EXPECT_EQ(point.latitude, c.position->latitude) << c.text;
      EXPECT_EQ(point.longitude, c.position->longitude) << c.text;
    } else {
      EXPECT_THROW(ParsePosition(c.text), std::invalid_argument) << c.text;
    }
  }
  EXPECT_EQ(ParseAntennaHeight("15"), 15.0);
  EXPECT_EQ(ParseAntennaHeight("2.5"), 2.5);
  // nan compares false with any bound, so a check that only asks for too low or too high would let
  // it through.
  for (const char* bad : {"0", "-3", "1000.5", "", "15m", "nan"})
    EXPECT_THROW(ParseAntennaHeight(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace console
