#pragma once
// What a picture is made of, free of any toolkit: a window paints these in
// order, the SVG writer writes them. Units are the picture's own, laid out
// in the size it was given, y downwards; a painter scales them to its
// pixels.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pictures {

struct TXY {
  double x = 0.0;
  double y = 0.0;
};

// 0xRRGGBB.
struct TColour {
  std::uint32_t rgb = 0;
  bool operator==(const TColour&) const = default;
};

// Colours that stay apart for colour-blind eyes (Okabe and Ito's palette),
// and the greys of axes, rings and shading.
namespace colours {
inline constexpr TColour kOrange{0xE69F00};
inline constexpr TColour kSkyBlue{0x56B4E9};
inline constexpr TColour kBluishGreen{0x009E73};
inline constexpr TColour kBlue{0x0072B2};
inline constexpr TColour kVermillion{0xD55E00};
inline constexpr TColour kReddishPurple{0xCC79A7};
inline constexpr TColour kBlack{0x000000};
inline constexpr TColour kDarkGrey{0x555555};
inline constexpr TColour kGrey{0xAAAAAA};
inline constexpr TColour kLightGrey{0xE4E4E4};
inline constexpr TColour kWhite{0xFFFFFF};
}  // namespace colours

enum class TDash { kSolid, kDashed, kDotted };

struct TStroke {
  TColour colour = colours::kBlack;
  double width = 1.0;
  TDash dash = TDash::kSolid;
  bool operator==(const TStroke&) const = default;
};

struct TLine {
  TXY from;
  TXY to;
  TStroke stroke;
};

// Open (a polyline) or closed and filled (a polygon).
struct TPath {
  std::vector<TXY> points;
  bool closed = false;
  std::optional<TColour> fill;
  std::optional<TStroke> stroke;
};

struct TCircle {
  TXY centre;
  double radius = 0.0;
  std::optional<TColour> fill;
  std::optional<TStroke> stroke;
};

// A sector of a ring between two radii (inner 0: a slice), from one
// bearing clockwise to another, degrees from up; filled.
struct TRingSector {
  TXY centre;
  double innerRadius = 0.0;
  double outerRadius = 0.0;
  double fromDegrees = 0.0;
  double toDegrees = 0.0;
  TColour fill;
};

enum class THAlign { kLeft, kCentre, kRight };
enum class TVAlign { kTop, kMiddle, kBaseline, kBottom };

struct TText {
  std::string text;  // UTF-8
  TXY anchor;
  THAlign hAlign = THAlign::kLeft;
  TVAlign vAlign = TVAlign::kBaseline;
  double size = 12.0;  // the font's height
  TColour colour = colours::kBlack;
  bool bold = false;
};

using TPrimitive = std::variant<TLine, TPath, TCircle, TRingSector, TText>;

struct TDisplayList {
  double width = 0.0;
  double height = 0.0;
  TColour background = colours::kWhite;
  std::vector<TPrimitive> items;  // painted in order
};

// Where a picture is laid out within a larger one.
struct TFrame {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;
};

}  // namespace pictures
