/*
 * Draws a polar plot of how far stations were heard in each direction from the own position, with
 * a legend below. RingsFor picks the scale from the farthest station and the horizon; DrawReach
 * fits the circle into the frame and puts both into one TPolar, through which the helpers turn
 * distance and bearing into picture units. The helpers append to the same list, which is painted
 * in order, so the order of the calls decides what covers what. Without an own position a short
 * notice takes the plot's place.
 */
#include "app/pictures/ReachPicture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "app/pictures/RoundSteps.h"
#include "app/pictures/TextSizes.h"

namespace pictures {

namespace {

using health::TFarthest;
using health::TReachFigures;
using health::TReachKind;

// Up to five rings read best; a mile at least, so that a few ships moored
// close by do not fill the picture as if far.
constexpr int kMostRings = 5;
constexpr double kLeastOuterNm = 1.0;
// DrawReach keeps three of these rows free below the plot and DrawLegend fills them, so a change
// in the number of rows must be made in both.
constexpr double kLegendRow = 16.0;
constexpr double kMarkRadius = 4.5;

// The scale of the plot: radius in picture units stands for outerNm. With radius 200 and outerNm
// 10, a station at 5 nm lands 100 units from the centre.
struct TPolar {
  TXY centre;
  double radius = 0.0;  // of the outer ring
  double outerNm = 1.0;

  TXY At(double distanceNm, double bearingDegrees) const { return Along(radius * distanceNm / outerNm, bearingDegrees); }
  TXY Along(double r, double bearingDegrees) const {
    // Bearings run clockwise from up and y grows downwards, hence the sine for x and the
    // subtracted cosine for y: 90 degrees gives a point r to the right of the centre.
    const double radians = bearingDegrees * std::numbers::pi / 180.0;
    return {centre.x + r * std::sin(radians), centre.y - r * std::cos(radians)};
  }
};

// Covers base stations and aids as well as ships, so that their marks fit the scale too. Gives 0
// when no kind has a farthest station.
double FarthestOfAll(const TReachFigures& reach) {
  double farthest = 0.0;
  for (const health::TKindReach& kind : reach.kinds)
    if (kind.farthest) farthest = std::max(farthest, kind.farthest->distanceNm);
  return farthest;
}

std::string Nm(double distance) { return RoundFigure(distance) + " nm"; }

TPath Polygon(std::vector<TXY> points, TColour fill) {
  return TPath{std::move(points), true, fill, TStroke{colours::kBlack, 0.75}};
}

// Class A a circle, class B a diamond, base station a triangle, aid a
// square: told apart without colour too. Each centred on its point.
TPrimitive Mark(TReachKind kind, TXY at) {
  const double r = kMarkRadius;
  switch (kind) {
    case TReachKind::kClassA: return TCircle{at, r, kClassAColour, TStroke{colours::kBlack, 0.75}};
    case TReachKind::kClassB:
      // The factor 1.25 gives the diamond an area of 3.125 r², close to the circle's 3.14 r², so
      // neither class looks heavier.
      return Polygon({{at.x, at.y - r * 1.25}, {at.x + r * 1.25, at.y}, {at.x, at.y + r * 1.25}, {at.x - r * 1.25, at.y}},
                     kClassBColour);
    case TReachKind::kBaseStation:
      // The apex is 1.4 r above the point and both lower corners 0.7 r below it, so the offsets
      // cancel and the centroid lies on the point: 6.3 up against twice 3.15 down.
      return Polygon({{at.x, at.y - r * 1.4}, {at.x + r * 1.2, at.y + r * 0.7}, {at.x - r * 1.2, at.y + r * 0.7}},
                     kBaseStationColour);
    case TReachKind::kAid:
      return Polygon({{at.x - r, at.y - r}, {at.x + r, at.y - r}, {at.x + r, at.y + r}, {at.x - r, at.y + r}},
                     kAidColour);
  }
  // Reached only by a value outside the enum; a circle with neither fill nor stroke shows nothing.
  return TCircle{at, r, std::nullopt, std::nullopt};
}

void DrawNoData(TDisplayList& list, const TPolar& polar, const TReachFigures& reach) {
  for (std::size_t sector = 0; sector < health::kSectors; ++sector) {
    // Only ships count: a sector where just a base station or an aid was heard is still shaded.
    if (reach.sectors[sector].ships > 0) continue;
    // Sectors are centred on their bearing, so sector 0 lies half on each side of north and starts
    // at a negative bearing. DrawGrid puts its borders half a sector further on to match.
    const double middle = static_cast<double>(sector) * health::kSectorDegrees;
    list.items.push_back(TRingSector{polar.centre, 0.0, polar.radius, middle - health::kSectorDegrees / 2,
                                     middle + health::kSectorDegrees / 2, kNoDataFill});
    list.items.push_back(TText{"no data", polar.Along(polar.radius * 0.82, middle), THAlign::kCentre, TVAlign::kMiddle,
                               kLabelSize - 1, colours::kDarkGrey});
  }
}

void DrawGrid(TDisplayList& list, const TPolar& polar, const TRings& rings) {
  // Sector borders, then the rings with their distances inside them along
  // north, clear of the N.
  for (std::size_t sector = 0; sector < health::kSectors; ++sector)
    list.items.push_back(TLine{polar.centre,
                               polar.Along(polar.radius, (static_cast<double>(sector) + 0.5) * health::kSectorDegrees),
                               TStroke{kRingColour, 0.5, TDash::kDotted}});
  // The outer distance is a whole number of steps, but the division may come out a hair below it;
  // rounding keeps the last ring where a plain cast would drop it. 10 nm in steps of 2 gives 5
  // rings.
  const int count = static_cast<int>(std::lround(rings.outer / rings.step));
  for (int ring = 1; ring <= count; ++ring) {
    const double distance = rings.step * ring;
    const TXY top = polar.At(distance, 0.0);
    // North is straight up, so the height of this point above the centre is the ring's radius.
    list.items.push_back(TCircle{polar.centre, polar.centre.y - top.y, std::nullopt, TStroke{kRingColour, 0.75}});
    list.items.push_back(
        TText{Nm(distance), {top.x + 3, top.y + 2}, THAlign::kLeft, TVAlign::kTop, kLabelSize, colours::kDarkGrey});
  }
  // The letters sit 11 units outside the outer ring, within the margin of 20 that DrawReach leaves
  // around it.
  const char* const quarters[] = {"N", "E", "S", "W"};
  for (int quarter = 0; quarter < 4; ++quarter)
    list.items.push_back(TText{quarters[quarter], polar.Along(polar.radius + 11, quarter * 90.0), THAlign::kCentre,
                               TVAlign::kMiddle, kLabelSize + 1, colours::kBlack, true});
}

void DrawHorizon(TDisplayList& list, const TPolar& polar, double horizonNm) {
  // RingsFor counts the horizon into the scale, so this circle does not pass the outer ring: 12 nm
  // on a plot of 15 nm and radius 200 is drawn at 160.
  list.items.push_back(TCircle{polar.centre, polar.radius * horizonNm / polar.outerNm, std::nullopt,
                               TStroke{colours::kVermillion, 1.5, TDash::kDashed}});
}

void DrawMarks(TDisplayList& list, const TPolar& polar, const TReachFigures& reach) {
  auto mark = [&](TReachKind kind, const std::optional<TFarthest>& farthest) {
    if (farthest) list.items.push_back(Mark(kind, polar.At(farthest->distanceNm, farthest->bearingDegrees)));
  };
  // The kinds are indexed by the enum's value, so their order must follow TReachKind. These two
  // show one farthest station each, while ships get a mark per sector; class A comes last and
  // covers class B where they overlap.
  mark(TReachKind::kBaseStation, reach.kinds[static_cast<std::size_t>(TReachKind::kBaseStation)].farthest);
  mark(TReachKind::kAid, reach.kinds[static_cast<std::size_t>(TReachKind::kAid)].farthest);
  for (const health::TSectorReach& sector : reach.sectors) {
    mark(TReachKind::kClassB, sector.classB);
    mark(TReachKind::kClassA, sector.classA);
  }
  // The own position.
  const TXY c = polar.centre;
  const TStroke own{colours::kBlack, 1.5};
  list.items.push_back(TLine{{c.x - 6, c.y}, {c.x + 6, c.y}, own});
  list.items.push_back(TLine{{c.x, c.y - 6}, {c.x, c.y + 6}, own});
}

void DrawLegend(TDisplayList& list, const TFrame& frame, std::optional<double> horizonNm) {
  // A mark of its kind, else the shading of no data, else the horizon's dashes.
  struct TEntry {
    std::optional<TReachKind> kind;
    bool shaded = false;
    std::string text;
  };
  std::vector<TEntry> entries = {{TReachKind::kClassA, false, "class A ship, farthest in its sector"},
                                 {TReachKind::kClassB, false, "class B ship, farthest in its sector"},
                                 {TReachKind::kBaseStation, false, "base station, the farthest"},
                                 {TReachKind::kAid, false, "aid to navigation, the farthest"},
                                 {std::nullopt, true, "no data: no ship heard there"}};
  // Rounded to a tenth for the text only, 12.34 to 12.3; the circle is drawn at the exact
  // distance.
  if (horizonNm)
    entries.push_back({std::nullopt, false, "radio horizon, " + Nm(std::round(*horizonNm * 10) / 10)});
  const double columnWidth = frame.width / 2;
  const double top = frame.y + frame.height - kLegendRow * 3 - 4;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Filled column by column, three rows each: entry 4 goes to the second column, second row. Six
    // entries fill both columns; a seventh would start beyond the frame's right edge.
    const TXY at{frame.x + 14 + columnWidth * static_cast<double>(i / 3), top + kLegendRow * static_cast<double>(i % 3)};
    if (entries[i].kind)
      list.items.push_back(Mark(*entries[i].kind, at));
    else if (entries[i].shaded)
      list.items.push_back(TPath{{{at.x - 6, at.y - 5}, {at.x + 6, at.y - 5}, {at.x + 6, at.y + 5}, {at.x - 6, at.y + 5}},
                                 true, kNoDataFill, TStroke{kRingColour, 0.75}});
    else
      list.items.push_back(TLine{{at.x - 8, at.y}, {at.x + 8, at.y}, TStroke{colours::kVermillion, 1.5, TDash::kDashed}});
    list.items.push_back(TText{entries[i].text, {at.x + 12, at.y}, THAlign::kLeft, TVAlign::kMiddle, kLabelSize});
  }
}

}  // namespace

// The least distance keeps the scale above zero even when nothing was heard. The outer ring is the
// farthest distance rounded up to a whole step: 7.3 nm in steps of 2 gives 8.
TRings RingsFor(const TReachFigures& reach, std::optional<double> horizonNm) {
  const double farthest = std::max({FarthestOfAll(reach), horizonNm.value_or(0.0), kLeastOuterNm});
  TRings rings;
  rings.step = RoundStep(farthest, kMostRings, 0.0);
  // The small subtraction keeps a quotient a hair above a whole number, such as 3.0000000001, from
  // adding an empty ring.
  rings.outer = std::ceil(farthest / rings.step - 1e-9) * rings.step;
  return rings;
}

void DrawReach(TDisplayList& list, const TFrame& frame, const TReachFigures& reach, std::optional<double> horizonNm) {
  list.items.push_back(TText{"Reach by direction", {frame.x + frame.width / 2, frame.y + 6}, THAlign::kCentre,
                             TVAlign::kTop, kTitleSize, colours::kBlack, true});
  if (!reach.ownPosition) {
    const TXY middle{frame.x + frame.width / 2, frame.y + frame.height / 2};
    list.items.push_back(TText{"The reach is not measured:", {middle.x, middle.y - 10}, THAlign::kCentre,
                               TVAlign::kBaseline, kLabelSize + 2});
    list.items.push_back(TText{"no own position (no GPS fix, and none given).", {middle.x, middle.y + 10},
                               THAlign::kCentre, TVAlign::kBaseline, kLabelSize + 2});
    return;
  }
  const TRings rings = RingsFor(reach, horizonNm);
  const double plotTop = frame.y + kTitleSize + 12;
  const double plotBottom = frame.y + frame.height - kLegendRow * 3 - 14;
  TPolar polar;
  // The smaller of width and height sets the circle, less the margin for the letters: a plot 400
  // high in a wider frame gives 180. The floor of 10 keeps the radius positive in a tiny frame.
  polar.radius = std::max(10.0, std::min(frame.width, plotBottom - plotTop) / 2 - 20);
  polar.centre = {frame.x + frame.width / 2, (plotTop + plotBottom) / 2};
  polar.outerNm = rings.outer;
  // The filled sectors go first, or they would hide the rings, the horizon and the marks.
  DrawNoData(list, polar, reach);
  DrawGrid(list, polar, rings);
  if (horizonNm) DrawHorizon(list, polar, *horizonNm);
  DrawMarks(list, polar, reach);
  DrawLegend(list, frame, horizonNm);
}

}  // namespace pictures
