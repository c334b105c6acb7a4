/*
 * Turns a display list into SVG text, one element a line. SvgDocument writes the header and the
 * background, then lets std::visit pick the Element overload for each primitive; the overloads
 * build their attributes from small helpers for numbers, points, colours and paint. Items keep the
 * list's order, which in SVG is the painting order, so later ones cover earlier ones.
 */
#include "app/pictures/SvgWriter.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "app/pictures/RoundSteps.h"

namespace pictures {

namespace {

// Coordinates to a hundredth of a unit: finer than any screen shows.
std::string Number(double value) { return RoundFigure(value); }

std::string Colour(TColour colour) {
  char text[8];
  // The mask keeps the figure to six digits, so that with the '#' and the closing null it just
  // fills the eight bytes.
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(colour.rgb & 0xFFFFFFu));
  return text;
}

std::string Point(TXY at) { return Number(at.x) + "," + Number(at.y); }

std::string Paint(const std::optional<TColour>& fill, const std::optional<TStroke>& stroke) {
  // SVG fills a shape black when no fill is named, so an absent one is written out as "none".
  std::string paint = " fill=\"" + (fill ? Colour(*fill) : std::string("none")) + "\"";
  if (!stroke) return paint;
  paint += " stroke=\"" + Colour(stroke->colour) + "\" stroke-width=\"" + Number(stroke->width) + "\"";
  // Dash lengths grow with the line: a dashed stroke of width 2 gets "8,6".
  switch (stroke->dash) {
    case TDash::kSolid: break;
    case TDash::kDashed: paint += " stroke-dasharray=\"" + Number(stroke->width * 4) + "," + Number(stroke->width * 3) + "\""; break;
    case TDash::kDotted: paint += " stroke-dasharray=\"" + Number(stroke->width * 2) + "," + Number(stroke->width * 3) + "\""; break;
  }
  return paint;
}

// Degrees run clockwise from north, and y grows downwards, hence the minus: at r 10, 0 degrees
// lies 10 above the centre and 90 degrees 10 to its right.
TXY Along(TXY centre, double r, double degrees) {
  const double radians = degrees * std::numbers::pi / 180.0;
  return {centre.x + r * std::sin(radians), centre.y - r * std::cos(radians)};
}

std::string Element(const TLine& line) {
  return "<line x1=\"" + Number(line.from.x) + "\" y1=\"" + Number(line.from.y) + "\" x2=\"" + Number(line.to.x) +
         "\" y2=\"" + Number(line.to.y) + "\"" + Paint(std::nullopt, line.stroke) + "/>";
}

std::string Element(const TPath& path) {
  std::string points;
  for (const TXY& at : path.points) points += (points.empty() ? "" : " ") + Point(at);
  return std::string(path.closed ? "<polygon" : "<polyline") + " points=\"" + points + "\"" +
         Paint(path.closed ? path.fill : std::nullopt, path.stroke) + "/>";
}

std::string Element(const TCircle& circle) {
  return "<circle cx=\"" + Number(circle.centre.x) + "\" cy=\"" + Number(circle.centre.y) + "\" r=\"" +
         Number(circle.radius) + "\"" + Paint(circle.fill, circle.stroke) + "/>";
}

// The outline runs out along the first edge, clockwise round the outer arc (sweep 1), in along the
// other edge and back round the inner arc (sweep 0). Two end points fit both a short and a long
// way round; the large flag picks the long one above 180 degrees.
std::string Element(const TRingSector& s) {
  const std::string large = s.toDegrees - s.fromDegrees > 180.0 ? "1" : "0";
  const std::string outer = Number(s.outerRadius) + " " + Number(s.outerRadius);
  std::string d = "M" + Point(Along(s.centre, s.innerRadius, s.fromDegrees)) + " L" +
                  Point(Along(s.centre, s.outerRadius, s.fromDegrees)) + " A" + outer + " 0 " + large + " 1 " +
                  Point(Along(s.centre, s.outerRadius, s.toDegrees));
  // With no inner radius the path starts at the centre, and the closing Z draws the second edge.
  if (s.innerRadius > 0.0) {
    const std::string inner = Number(s.innerRadius) + " " + Number(s.innerRadius);
    d += " L" + Point(Along(s.centre, s.innerRadius, s.toDegrees)) + " A" + inner + " 0 " + large + " 0 " +
         Point(Along(s.centre, s.innerRadius, s.fromDegrees));
  }
  return "<path d=\"" + d + " Z\"" + Paint(s.fill, std::nullopt) + "/>";
}

std::string Element(const TText& text) {
  const char* anchor = text.hAlign == THAlign::kLeft ? "start" : text.hAlign == THAlign::kCentre ? "middle" : "end";
  // From the anchor to the baseline, by the font's usual ascent and descent.
  double baseline = text.anchor.y;
  // At size 10, kMiddle puts the baseline 3.5 below the anchor.
  switch (text.vAlign) {
    case TVAlign::kTop: baseline += text.size * 0.8; break;
    case TVAlign::kMiddle: baseline += text.size * 0.35; break;
    case TVAlign::kBaseline: break;
    case TVAlign::kBottom: baseline -= text.size * 0.2; break;
  }
  return "<text x=\"" + Number(text.anchor.x) + "\" y=\"" + Number(baseline) + "\" font-size=\"" +
         Number(text.size) + "\" text-anchor=\"" + anchor + "\" fill=\"" + Colour(text.colour) + "\"" +
         (text.bold ? " font-weight=\"bold\"" : "") + ">" + XmlEscaped(text.text) + "</text>";
}

}  // namespace

// Works byte by byte; the bytes of a multibyte UTF-8 character never equal one of these five, so
// they pass through whole.
std::string XmlEscaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&apos;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string SvgDocument(const TDisplayList& list) {
  const std::string width = Number(list.width);
  const std::string height = Number(list.height);
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    width + "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height +
                    "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\">\n<rect width=\"" + width +
                    "\" height=\"" + height + "\" fill=\"" + Colour(list.background) + "\"/>\n";
  for (const TPrimitive& item : list.items)
    svg += std::visit([](const auto& primitive) { return Element(primitive); }, item) + "\n";
  return svg + "</svg>\n";
}

}  // namespace pictures
