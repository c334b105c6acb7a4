#include "app/qt/HealthPicturesView.h"

#include <QPainter>

#include "app/healthview/HealthSession.h"
#include "app/qt/DisplayListPainter.h"

namespace platform {

THealthPicturesView::THealthPicturesView(QWidget* parent) : QWidget(parent) {
  setAccessibleName("Reach and traffic pictures");
  setMinimumSize(500, 260);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void THealthPicturesView::Show(const healthview::THealthSession* session) {
  session_ = session;
  update();
}

// Laid out for the widget's size in device-independent units, which is
// what Qt's widget sizes are.
void THealthPicturesView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  if (session_ == nullptr) return;
  PaintDisplayList(painter, session_->Pictures(width(), height()), QRectF(rect()));
}

}  // namespace platform
