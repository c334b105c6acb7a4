#pragma once
// Paints a picture's display list with QPainter, scaled from the picture's
// own units into a rectangle with its aspect kept and centred there: the
// health window's pictures on screen, and the PNG that Save writes.
#include <QRectF>

#include "app/pictures/DisplayList.h"

class QString;
class QPainter;

namespace platform {

void PaintDisplayList(QPainter& painter, const pictures::TDisplayList& list, const QRectF& target);

// Writes the list at its own size, one unit a pixel, as a PNG file, whole
// or not at all; throws std::runtime_error naming the file and why.
void SaveDisplayListPng(const pictures::TDisplayList& list, const QString& path);

}  // namespace platform
