/*
 * Draws a display list with QPainter. A placement works out one scale and an offset from the
 * picture's size and the target, and the painter takes these on as its transform. A visitor then
 * turns the items into Qt calls in list order, so later items cover earlier ones. Shapes are given
 * in picture units and scaled by the painter, while text is placed and sized beforehand and drawn
 * under the painter's original transform. The PNG takes the same path, painted into an image that
 * is then encoded into a file.
 */
#include "app/qt/DisplayListPainter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <variant>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

namespace platform {
namespace {

QColor Colour(pictures::TColour colour) { return QColor::fromRgb(colour.rgb & 0xFFFFFFu); }

// Dashes in pen widths, as the SVG writer draws them.
QPen Pen(const pictures::TStroke& stroke) {
  QPen pen(Colour(stroke.colour), stroke.width);
  // Qt's default square cap adds half a pen width to both ends of a dash, which would turn the
  // dotted pattern of 2 on, 3 off into 3 on, 2 off.
  pen.setCapStyle(Qt::FlatCap);
  switch (stroke.dash) {
    case pictures::TDash::kSolid: break;
    case pictures::TDash::kDashed: pen.setDashPattern({4.0, 3.0}); break;
    case pictures::TDash::kDotted: pen.setDashPattern({2.0, 3.0}); break;
  }
  return pen;
}

void SetPaint(QPainter& painter, const std::optional<pictures::TColour>& fill,
              const std::optional<pictures::TStroke>& stroke) {
  painter.setBrush(fill ? QBrush(Colour(*fill)) : QBrush(Qt::NoBrush));
  painter.setPen(stroke ? Pen(*stroke) : QPen(Qt::NoPen));
}

QPointF Point(pictures::TXY at) { return {at.x, at.y}; }

// Places the picture's units in the target: one scale for both axes.
class TPlacement {
public:
  // The smaller ratio wins, so the whole picture fits, and the spare room is halved on the other
  // axis. A 200 by 100 list in a 400 by 400 target at 0,0 gets scale 2 and origin 0,100. Both list
  // sizes must be above zero, as they are divisors.
  TPlacement(const pictures::TDisplayList& list, const QRectF& target)
      : scale_(std::min(target.width() / list.width, target.height() / list.height)),
        origin_(target.x() + (target.width() - list.width * scale_) / 2.0,
                target.y() + (target.height() - list.height * scale_) / 2.0) {}

  QTransform Transform() const { return QTransform(scale_, 0, 0, scale_, origin_.x(), origin_.y()); }
  double Scale() const { return scale_; }
  QPointF Map(pictures::TXY at) const { return origin_ + QPointF(at.x, at.y) * scale_; }

private:
  double scale_;
  QPointF origin_;
};

class TItemPainter {
public:
  // Keeps the painter's transform as it is at this moment, so build it before the picture's scale
  // is set. It holds references, so painter and placement must outlive it.
  TItemPainter(QPainter& painter, const TPlacement& placement)
      : painter_(painter), placement_(placement), outside_(painter.transform()) {}

  void operator()(const pictures::TLine& line) const {
    painter_.setPen(Pen(line.stroke));
    painter_.drawLine(Point(line.from), Point(line.to));
  }

  void operator()(const pictures::TPath& path) const {
    QPolygonF points;
    for (const pictures::TXY& at : path.points) points << Point(at);
    if (path.closed) {
      SetPaint(painter_, path.fill, path.stroke);
      painter_.drawPolygon(points);
    } else {
      // An open path is not filled, even when it carries a fill.
      SetPaint(painter_, std::nullopt, path.stroke);
      painter_.drawPolyline(points);
    }
  }

  void operator()(const pictures::TCircle& circle) const {
    SetPaint(painter_, circle.fill, circle.stroke);
    painter_.drawEllipse(Point(circle.centre), circle.radius, circle.radius);
  }

  // Bearings run clockwise from up; Qt's angles counter-clockwise from the
  // right.
  void operator()(const pictures::TRingSector& sector) const {
    const QPointF centre = Point(sector.centre);
    // A sector from 0 to 90 degrees gives start 90 and sweep -90: from the top, clockwise to the
    // right.
    const double start = 90.0 - sector.fromDegrees;
    const double sweep = -(sector.toDegrees - sector.fromDegrees);
    const auto box = [&centre](double r) { return QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r); };
    QPainterPath shape;
    // Puts the path's first point on the outer arc; without it arcTo would first draw a line from
    // 0,0.
    shape.arcMoveTo(box(sector.outerRadius), start);
    shape.arcTo(box(sector.outerRadius), start, sweep);
    // The inner arc runs backwards from the sector's end to its start, so the outline closes as a
    // ring piece. With no inner radius the sides meet at the centre as a wedge.
    if (sector.innerRadius > 0.0)
      shape.arcTo(box(sector.innerRadius), start + sweep, -sweep);
    else
      shape.lineTo(centre);
    shape.closeSubpath();
    painter_.fillPath(shape, Colour(sector.fill));
  }

  // Drawn in pixels at the font's scaled size, so that the letters are the
  // font's own and not a stretched image of them.
  void operator()(const pictures::TText& text) const {
    QFont font("DejaVu Sans");
    // Size 12 at scale 1.5 gives 18 pixels. Qt does not accept a pixel size of zero, so very small
    // text stays at 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(text.size * placement_.Scale()))));
    font.setBold(text.bold);
    const QFontMetricsF metrics(font);
    const QString words = QString::fromStdString(text.text);
    QPointF at = placement_.Map(text.anchor);
    switch (text.hAlign) {
      case pictures::THAlign::kLeft: break;
      case pictures::THAlign::kCentre: at.rx() -= metrics.horizontalAdvance(words) / 2.0; break;
      case pictures::THAlign::kRight: at.rx() -= metrics.horizontalAdvance(words); break;
    }
    // drawText takes the baseline, so the anchor's height is turned into one. With ascent 15 and
    // descent 5, the middle case puts the baseline 5 below the anchor.
    switch (text.vAlign) {
      case pictures::TVAlign::kTop: at.ry() += metrics.ascent(); break;
      case pictures::TVAlign::kMiddle: at.ry() += (metrics.ascent() - metrics.descent()) / 2.0; break;
      case pictures::TVAlign::kBaseline: break;
      case pictures::TVAlign::kBottom: at.ry() -= metrics.descent(); break;
    }
    painter_.save();
    // The position and font size already include the scale; leaving the picture's transform on
    // would apply it twice. The restore below brings it back for the next item.
    painter_.setTransform(outside_);
    painter_.setFont(font);
    painter_.setPen(Colour(text.colour));
    painter_.drawText(at, words);
    painter_.restore();
  }

private:
  QPainter& painter_;
  const TPlacement& placement_;
  QTransform outside_;  // the painter's own, before the picture's scale
};

}  // namespace

void PaintDisplayList(QPainter& painter, const pictures::TDisplayList& list, const QRectF& target) {
  if (list.width <= 0.0 || list.height <= 0.0 || target.isEmpty()) return;
  const TPlacement placement(list, target);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const TItemPainter paintItem(painter, placement);
  // True combines the placement with the transform the caller had set instead of replacing it.
  painter.setTransform(placement.Transform(), true);
  painter.fillRect(QRectF(0, 0, list.width, list.height), Colour(list.background));
  for (const pictures::TPrimitive& item : list.items) std::visit(paintItem, item);
  painter.restore();
}

namespace {

QImage DisplayListImage(const pictures::TDisplayList& list) {
  // Rounding up keeps a fractional edge: 99.5 by 50 becomes 100 by 50, with the picture centred at
  // scale 1. The fill below covers the quarter-pixel margins, since a new QImage starts with
  // undefined pixels.
  QImage image(static_cast<int>(std::ceil(list.width)), static_cast<int>(std::ceil(list.height)),
               QImage::Format_RGB32);
  image.fill(Colour(list.background));
  QPainter painter(&image);
  PaintDisplayList(painter, list, QRectF(image.rect()));
  return image;
}

}  // namespace

void SaveDisplayListPng(const pictures::TDisplayList& list, const QString& path) {
  // QSaveFile writes to a temporary file and replaces the target in commit. A throw before that
  // drops the temporary file and leaves an existing target as it was.
  QSaveFile file(path);
  const auto failed = [&path](const QString& why) {
    return std::runtime_error(("cannot write " + path + ": " + why).toStdString());
  };
  if (!file.open(QIODevice::WriteOnly)) throw failed(file.errorString());
  if (!DisplayListImage(list).save(&file, "PNG")) throw failed("the picture could not be encoded as PNG");
  if (!file.commit()) throw failed(file.errorString());
}

}  // namespace platform
