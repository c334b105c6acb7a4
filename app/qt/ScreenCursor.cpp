#include "app/qt/ScreenCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform {
namespace {

// Only touched on the user-interface thread.
TCursor current = crDefault;
unsigned long settings = 0;

}  // namespace

TCursor ScreenCursor() { return current; }

void SetScreenCursor(TCursor cursor) {
  ++settings;
  if (cursor == current) return;
  // We keep at most one override of our own on Qt's stack.
  if (current != crDefault) QGuiApplication::restoreOverrideCursor();
  if (cursor == crHourGlass) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  current = cursor;
}

TModalCursorScope::TModalCursorScope() : found_(current) {
  SetScreenCursor(crDefault);
  settingsAtOpen_ = settings;
}

TModalCursorScope::~TModalCursorScope() {
  SetScreenCursor(settings == settingsAtOpen_ ? found_ : crDefault);
}

}  // namespace platform
