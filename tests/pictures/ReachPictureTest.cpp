// The reach picture: a report's stations land where their distance and
// bearing put them against the rings, whatever the picture's size.
#include "app/pictures/ReachPicture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <numbers>
#include <set>
#include <string>

#include "tests/pictures/PictureItems.h"

namespace pictures {
namespace {

using health::TFarthest;
using health::TReachFigures;
using health::TReachKind;
using testing::ItemsOf;
using testing::Middle;

// Draws reports of a few made-up stations and reads the result back from the display list, so that
// positions are checked against trigonometry done here. Report turns a list of stations into reach
// figures, DrawReach fills the list, and Drawn sorts the list's items by shape and colour into a
// TDrawn. Expected then scales distances by the outermost ring that was really drawn, so no size
// in picture units is assumed. The remaining tests cover a report without an own position and one
// without ships.
struct TStation {
  TReachKind kind;
  double distanceNm;
  double bearingDegrees;
};

// Each kind keeps its farthest station, but a sector keeps the last ship given for its class,
// whatever its distance. A case should therefore give no more than one ship of a class per sector.
TReachFigures Report(const std::vector<TStation>& stations) {
  TReachFigures reach;
  reach.ownPosition = health::TPoint{57.7, 11.9};
  for (const TStation& s : stations) {
    const TFarthest farthest{s.distanceNm, s.bearingDegrees, 211000001};
    auto& kind = reach.kinds[static_cast<std::size_t>(s.kind)];
    // The strict comparison keeps the first of two equally distant stations.
    if (!kind.farthest || kind.farthest->distanceNm < s.distanceNm) kind.farthest = farthest;
    ++kind.stations;
    // Base stations and aids count for their kind alone. In the case with a base station at 135
    // degrees, that sector therefore stays shaded.
    if (s.kind != TReachKind::kClassA && s.kind != TReachKind::kClassB) continue;
    health::TSectorReach& sector = reach.sectors[health::SectorOf(s.bearingDegrees)];
    (s.kind == TReachKind::kClassA ? sector.classA : sector.classB) = farthest;
    ++sector.ships;
  }
  return reach;
}

struct TDrawn {
  TXY centre;
  std::vector<double> ringRadii;  // nearest first
  std::set<std::string> ringLabels;
  std::vector<TXY> classA, classB, baseStations, aids;
  std::set<double> shadedSectors;  // their middles, degrees
  std::vector<double> horizonRadii;
};

// Items are told apart by their looks alone, so a change of colour, fill or dash in the picture
// must be followed here. A vector may also hold marks that stand for no station, because ExpectAt
// looks for one match and ignores the rest.
TDrawn Drawn(const TDisplayList& list) {
  TDrawn drawn;
  for (const TCircle& ring : ItemsOf<TCircle>(list, [](const TCircle& c) {
         return !c.fill && c.stroke && c.stroke->colour == kRingColour;
       })) {
    // Every ring overwrites the centre, which takes the rings to be concentric. The radii keep the
    // drawing order, and Expected relies on the outermost coming last.
    drawn.centre = ring.centre;
    drawn.ringRadii.push_back(ring.radius);
  }
  // The leading digit separates ring labels from the legend's "radio horizon, 18.6 nm", which also
  // ends in " nm".
  for (const TText& label : ItemsOf<TText>(list, [](const TText& t) { return std::isdigit(static_cast<unsigned char>(t.text[0])) && t.text.ends_with(" nm"); }))
    drawn.ringLabels.insert(label.text);
  for (const TCircle& mark : ItemsOf<TCircle>(list, [](const TCircle& c) { return c.fill == kClassAColour; }))
    drawn.classA.push_back(mark.centre);
  // These three kinds are drawn as polygons, so the mean of the corners stands for the position.
  const std::pair<TColour, std::vector<TXY>*> polygons[] = {
      {kClassBColour, &drawn.classB}, {kBaseStationColour, &drawn.baseStations}, {kAidColour, &drawn.aids}};
  for (const auto& [colour, marks] : polygons)
    for (const TPath& mark : ItemsOf<TPath>(list, [&](const TPath& p) { return p.fill == colour; }))
      marks->push_back(Middle(mark));
  // The northern sector has to be given as -15 to 15 degrees to yield the middle 0 that
  // AllSectorsBut expects; 345 to 15 would yield 180.
  for (const TRingSector& s : ItemsOf<TRingSector>(list, [](const TRingSector& s) { return s.fill == kNoDataFill; }))
    drawn.shadedSectors.insert((s.fromDegrees + s.toDegrees) / 2);
  for (const TCircle& ring : ItemsOf<TCircle>(list, [](const TCircle& c) {
         return c.stroke && c.stroke->dash == TDash::kDashed;
       }))
    drawn.horizonRadii.push_back(ring.radius);
  return drawn;
}

// Where a station at this distance and bearing must land.
TXY Expected(const TDrawn& drawn, double outerNm, double distanceNm, double bearingDegrees) {
  // Distance is linear from the centre: 5 nm with an outer ring of 20 nm lies at a quarter of that
  // ring's radius.
  const double r = drawn.ringRadii.back() * distanceNm / outerNm;
  const double radians = bearingDegrees * std::numbers::pi / 180.0;
  // Bearings run clockwise from north and y grows downwards, hence sine for x and minus cosine for
  // y. At 90 degrees x grows by r and y stays.
  return {drawn.centre.x + r * std::sin(radians), drawn.centre.y - r * std::cos(radians)};
}

void ExpectAt(const std::vector<TXY>& marks, TXY expected, const std::string& what) {
  const bool found = std::any_of(marks.begin(), marks.end(), [&](TXY at) {
    return std::fabs(at.x - expected.x) < 0.01 && std::fabs(at.y - expected.y) < 0.01;
  });
  EXPECT_TRUE(found) << what << " not drawn at " << expected.x << "," << expected.y;
}

// Sector middles are multiples of 30, which a double holds exactly, so the sets can be compared
// for equality.
std::set<double> AllSectorsBut(std::set<double> withShips) {
  std::set<double> shaded;
  for (int sector = 0; sector < 12; ++sector)
    if (!withShips.contains(sector * 30.0)) shaded.insert(sector * 30.0);
  return shaded;
}

TEST(ReachPicture, StationsLandByDistanceAndBearingAgainstRingsChosenFromTheFarthest) {
  struct TCase {
    const char* name;
    std::vector<TStation> stations;
    std::optional<double> horizonNm;
    std::set<std::string> rings;
    double outerNm;
    std::set<double> sectorsWithShips;
  };
  // A ship's sector reaches 15 degrees to either side of its middle: 350 falls to 0, 200 to 210
  // and 100 to 90. A bearing on the border goes to the next sector, so 225 belongs to 240.
  const TCase cases[] = {
      {"a class A ship 10 nm due east: on the east axis at the 10 nm ring",
       {{TReachKind::kClassA, 10.0, 90.0}}, std::nullopt, {"2 nm", "4 nm", "6 nm", "8 nm", "10 nm"}, 10.0, {90}},
      {"16 nm, the farthest: rings of 5 nm out to 20",
       {{TReachKind::kClassA, 16.0, 0.0}, {TReachKind::kClassB, 5.0, 225.0}, {TReachKind::kClassA, 3.0, 200.0}},
       std::nullopt, {"5 nm", "10 nm", "15 nm", "20 nm"}, 20.0, {0, 210, 240}},
      {"a base station farther than any ship sets the rings",
       {{TReachKind::kClassB, 4.0, 300.0}, {TReachKind::kBaseStation, 42.0, 135.0}, {TReachKind::kAid, 1.5, 45.0}},
       std::nullopt, {"10 nm", "20 nm", "30 nm", "40 nm", "50 nm"}, 50.0, {300}},
      {"the horizon beyond every ship sets the rings",
       {{TReachKind::kClassA, 4.0, 350.0}}, 18.6, {"5 nm", "10 nm", "15 nm", "20 nm"}, 20.0, {0}},
      {"ships moored close by: a mile at least",
       {{TReachKind::kClassA, 0.3, 100.0}}, std::nullopt, {"0.2 nm", "0.4 nm", "0.6 nm", "0.8 nm", "1 nm"}, 1.0, {90}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TReachFigures reach = Report(c.stations);
    TDisplayList list = testing::Blank(500, 520);
    DrawReach(list, {0, 0, 500, 520}, reach, c.horizonNm);
    const TDrawn drawn = Drawn(list);
    EXPECT_EQ(drawn.ringLabels, c.rings);
    // Stops the test here on a mismatch, since the code below calls back() on the radii and would
    // have nothing to read if no ring was drawn.
    ASSERT_EQ(drawn.ringRadii.size(), c.rings.size());
    for (std::size_t ring = 0; ring < drawn.ringRadii.size(); ++ring)  // evenly spaced
      EXPECT_NEAR(drawn.ringRadii[ring], drawn.ringRadii.back() * static_cast<double>(ring + 1) /
                                             static_cast<double>(drawn.ringRadii.size()), 0.01);
    for (const TStation& s : c.stations) {
      // The order must match the numeric values of TReachKind, which index this array.
      const std::vector<TXY>* marks[] = {&drawn.classA, &drawn.classB, &drawn.baseStations, &drawn.aids};
      ExpectAt(*marks[static_cast<std::size_t>(s.kind)], Expected(drawn, c.outerNm, s.distanceNm, s.bearingDegrees),
               std::to_string(s.distanceNm) + " nm");
    }
    EXPECT_EQ(drawn.shadedSectors, AllSectorsBut(c.sectorsWithShips));
    if (c.horizonNm) {
      ASSERT_EQ(drawn.horizonRadii.size(), 1u);
      // With the horizon at 18.6 nm and an outer ring of 20 nm, the dashed circle has 0.93 of that
      // ring's radius.
      EXPECT_NEAR(drawn.horizonRadii[0], drawn.ringRadii.back() * *c.horizonNm / c.outerNm, 0.01);
    } else {
      EXPECT_TRUE(drawn.horizonRadii.empty());
    }
  }
}

TEST(ReachPicture, WithoutAnOwnPositionSaysWhyInsteadOfAPlot) {
  TReachFigures reach = Report({{TReachKind::kClassA, 10.0, 90.0}});
  // Stations and a horizon are still supplied, so the missing position alone must suppress the
  // plot.
  reach.ownPosition.reset();
  TDisplayList list = testing::Blank(500, 520);
  DrawReach(list, {0, 0, 500, 520}, reach, 18.6);
  const TDrawn drawn = Drawn(list);
  EXPECT_TRUE(drawn.ringRadii.empty());
  EXPECT_TRUE(drawn.classA.empty());
  EXPECT_EQ(ItemsOf<TText>(list, [](const TText& t) { return t.text == "The reach is not measured:"; }).size(), 1u);
}

TEST(ReachPicture, NoShipHeardShadesEverySectorAndTheLegendTellsEachMark) {
  TDisplayList list = testing::Blank(500, 520);
  DrawReach(list, {0, 0, 500, 520}, Report({}), 18.6);
  for (const char* entry : {"class A ship, farthest in its sector", "class B ship, farthest in its sector",
                            "base station, the farthest", "aid to navigation, the farthest",
                            "no data: no ship heard there", "radio horizon, 18.6 nm"})
    EXPECT_EQ(ItemsOf<TText>(list, [&](const TText& t) { return t.text == entry; }).size(), 1u) << entry;
  // The match is on the whole text, so the legend's longer "no data: no ship heard there" is not
  // counted among the twelve sectors.
  EXPECT_EQ(ItemsOf<TText>(list, [](const TText& t) { return t.text == "no data"; }).size(), 12u);
}

}  // namespace
}  // namespace pictures
