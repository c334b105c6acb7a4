// The display list painted with QPainter: each mark's pixels land where its
// geometry says, scaled into the target with the aspect kept. Coarse looks
// at a few pixels, no golden image.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "app/qt/DisplayListPainter.h"

namespace {

using namespace pictures;

// A 100 x 50 picture into a 300 x 100 image: twice the size, centred with
// 50 pixels on either side.
constexpr double kWidth = 100.0;
constexpr double kHeight = 50.0;
// A colour that no picture here uses, so a pixel still showing it was never painted.
const QColor kOutside(255, 0, 255);

QImage Painted(const std::vector<TPrimitive>& items, TColour background = colours::kWhite) {
  QImage image(300, 100, QImage::Format_RGB32);
  image.fill(kOutside);
  QPainter painter(&image);
  platform::PaintDisplayList(painter, TDisplayList{kWidth, kHeight, background, items}, QRectF(image.rect()));
  return image;
}

// Maps a picture point to its image pixel: {10, 25} becomes (70, 50). Only x has an offset,
// because the doubled height of 50 fills all 100 rows.
QPoint Pixel(TXY at) { return {50 + static_cast<int>(at.x * 2), static_cast<int>(at.y * 2)}; }

// QImage::pixel gives an RGB32 pixel with alpha 0xFF, so the top byte must be set for the two to
// compare equal.
QRgb Rgb(TColour colour) { return 0xFF000000u | colour.rgb; }

struct TProbe {
  TXY at;
  TColour expected;
};

TEST(DisplayListPainter, MarksLandWhereTheirGeometrySays) {
  const TColour white = colours::kWhite, black = colours::kBlack, orange = colours::kOrange, blue = colours::kBlue;
  struct Row {
    const char* name;
    TPrimitive item;
    std::vector<TProbe> probes;
  };
  // Each row probes inside its mark and just off it. The line, 2 thick at y 10, covers 9 to 11, so
  // y 14 stays white. The triangle's slanted side passes x 13.75 at y 40, so {38, 40} lies
  // outside, though within its bounding box. The open path is given a blue fill, yet {85, 10}
  // within its bend must stay white. For the ring sector, {55, 25} is 5 from the centre and so
  // falls in the hole of radius 10.
  const Row rows[] = {
      {"line", TLine{{10, 10}, {90, 10}, {black, 2.0}}, {{{50, 10}, black}, {{50, 14}, white}}},
      {"closed path, filled", TPath{{{10, 5}, {40, 5}, {10, 45}}, true, orange, std::nullopt},
       {{{15, 10}, orange}, {{38, 40}, white}}},
      {"open path: its stroke, never a fill",
       TPath{{{60, 5}, {90, 5}, {90, 45}}, false, blue, TStroke{black, 2.0}},
       {{{75, 5}, black}, {{85, 10}, white}}},
      {"filled circle", TCircle{{50, 25}, 10, orange, std::nullopt}, {{{50, 25}, orange}, {{50, 38}, white}}},
      {"ring of a circle", TCircle{{50, 25}, 10, std::nullopt, TStroke{blue, 2.0}},
       {{{50, 25}, white}, {{60, 25}, blue}, {{50, 15}, blue}}},
      // Bearings clockwise from up: 45 to 135 is the sector round east.
      {"ring sector east", TRingSector{{50, 25}, 10, 20, 45, 135, orange},
       {{{65, 25}, orange}, {{55, 25}, white}, {{35, 25}, white}, {{50, 10}, white}, {{50, 40}, white}}},
      {"slice north-east", TRingSector{{50, 25}, 0, 20, 0, 90, blue},
       {{{57, 18}, blue}, {{43, 18}, white}, {{57, 32}, white}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh image for each row, so no mark can hide or stand in for another.
    const QImage image = Painted({row.item});
    for (const TProbe& probe : row.probes)
      EXPECT_EQ(image.pixel(Pixel(probe.at)), Rgb(probe.expected)) << "at " << probe.at.x << "," << probe.at.y;
  }
}

TEST(DisplayListPainter, ScalesIntoTheTargetKeepingTheAspect) {
  // With no items only the background is painted. It spans x 50 to 249, so 60 and 240 lie just
  // inside, while 20 and 280 are in the margins.
  const QImage image = Painted({}, colours::kLightGrey);
  EXPECT_EQ(image.pixelColor(20, 50), kOutside);
  EXPECT_EQ(image.pixel(60, 50), Rgb(colours::kLightGrey));
  EXPECT_EQ(image.pixel(240, 50), Rgb(colours::kLightGrey));
  EXPECT_EQ(image.pixelColor(280, 50), kOutside);
}

// The share of a line's length that its dashes cover.
double Inked(TDash dash) {
  // The line is 80 units long and so 160 pixels, the divisor below. Its stroke is 4 pixels thick
  // around y 50, so row 50 runs through the ink.
  const QImage image = Painted({TLine{{10, 25}, {90, 25}, {colours::kBlack, 2.0, dash}}});
  int inked = 0;
  // Only exact black counts; a pixel blended at the end of a dash is taken as gap.
  for (int x = Pixel({10, 25}).x(); x < Pixel({90, 25}).x(); ++x) inked += image.pixel(x, 50) == Rgb(colours::kBlack);
  return inked / 160.0;
}

TEST(DisplayListPainter, DashesLeaveGaps) {
  const double solid = Inked(TDash::kSolid), dashed = Inked(TDash::kDashed), dotted = Inked(TDash::kDotted);
  // The bounds leave room for such blended pixels: solid needs more than 152 of the 160 black,
  // dashed between 64 and 120.
  EXPECT_GT(solid, 0.95);
  EXPECT_GT(dashed, 0.4);
  EXPECT_LT(dashed, 0.75);
  EXPECT_GT(dotted, 0.2);
  EXPECT_LT(dotted, dashed);
}

// The box of the pixels that are not the background.
QRect Ink(const QImage& image) {
  // Starts null, and uniting a null rectangle with a pixel gives that pixel's box. It stays empty
  // if nothing was drawn. Blended edge pixels count as ink, the margins do not.
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != Rgb(colours::kWhite) && image.pixelColor(x, y) != kOutside) box |= QRect(x, y, 1, 1);
  return box;
}

TEST(DisplayListPainter, TextsStandByTheirAnchorsAtTheirSize) {
  // Capitals without descenders: their ink rises from the baseline by
  // about seven tenths of the font's height.
  const TXY anchor{50, 25};
  const QPoint at = Pixel(anchor);
  const double size = 10.0, pixels = size * 2;
  struct Row {
    const char* name;
    THAlign h;
    TVAlign v;
    // A plain function pointer, so the rules below can't capture anything and get the anchor and
    // font height in pixels as arguments.
    bool (*placed)(const QRect& ink, QPoint a, double pixels);
  };
  // QRect's right() and bottom() are the last column and row inside the box, not one past them.
  // With a font height of 20 pixels, the middle rule allows 3 pixels off the anchor, and the
  // bottom rule wants the ink to end less than 8 pixels above it, which leaves space for
  // descenders.
  const Row rows[] = {
      {"left, baseline", THAlign::kLeft, TVAlign::kBaseline,
       [](const QRect& ink, QPoint a, double) { return ink.left() >= a.x() - 1 && std::abs(ink.bottom() - a.y()) <= 1; }},
      {"right, top", THAlign::kRight, TVAlign::kTop,
       [](const QRect& ink, QPoint a, double) { return ink.right() <= a.x() + 1 && ink.top() >= a.y(); }},
      {"centre, middle", THAlign::kCentre, TVAlign::kMiddle,
       [](const QRect& ink, QPoint a, double p) {
         return std::abs(ink.center().x() - a.x()) <= 2 && std::abs(ink.center().y() - a.y()) <= p * 0.15;
       }},
      {"left, bottom", THAlign::kLeft, TVAlign::kBottom,
       [](const QRect& ink, QPoint a, double p) { return ink.bottom() < a.y() && ink.bottom() > a.y() - p * 0.4; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QRect ink = Ink(Painted({TText{"HEH", anchor, row.h, row.v, size, colours::kBlack, false}}));
    // An empty box has no position to judge. The failed assertion leaves the whole test, so the
    // remaining rows are not tried.
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(row.placed(ink, at, pixels)) << "ink " << ink.left() << "," << ink.top() << " to " << ink.right()
                                             << "," << ink.bottom() << ", anchor at " << at.x() << "," << at.y();
    // For 20 pixels of font height the ink must be more than 11 and less than 17 high, around the
    // expected 14.
    EXPECT_GT(ink.height(), pixels * 0.55);
    EXPECT_LT(ink.height(), pixels * 0.85);
  }
}

// Save's PNG: the picture at its own size, or a failure naming the file
// and nothing left under its name.
TEST(DisplayListPainter, SavesAPngWholeOrNotAtAll) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const TDisplayList list{kWidth, kHeight, colours::kWhite, {TCircle{{50, 25}, 10, colours::kOrange, std::nullopt}}};
  const QString png = dir.filePath("health.png");
  platform::SaveDisplayListPng(list, png);
  const QImage saved(png);
  // Saved at one pixel per unit, without the doubling and margins of Painted, so the circle's
  // centre is simply pixel (50, 25).
  ASSERT_EQ(saved.size(), QSize(100, 50));
  EXPECT_EQ(saved.pixel(50, 25), Rgb(colours::kOrange));

  const QString unwritable = dir.filePath("no-such-folder/health.png");
  try {
    platform::SaveDisplayListPng(list, unwritable);
    // Records the failure without throwing, so it can't end up in the handler below.
    ADD_FAILURE() << "saved into a folder that does not exist";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(unwritable.toStdString()), std::string::npos) << e.what();
  }
  EXPECT_FALSE(QFile::exists(unwritable));
  // Compares the whole listing, so a stray file under another name fails too, as does the loss of
  // the first picture.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"health.png"});
}

}  // namespace
