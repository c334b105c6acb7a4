#include "app/platform/ScreenCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform {

void ApplyScreenCursor(TCursor shown, TCursor cursor) {
  // We keep at most one override of our own on Qt's stack.
  if (shown != crDefault) QGuiApplication::restoreOverrideCursor();
  if (cursor == crHourGlass) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

}  // namespace platform
