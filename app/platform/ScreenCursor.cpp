/*
 * Keeps the cursor now in force and counts settings, by which a modal scope notices changes made
 * while it was open.
 */
#include "app/platform/ScreenCursor.h"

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
  ApplyScreenCursor(current, cursor);
  current = cursor;
}

TModalCursorScope::TModalCursorScope() : found_(current) {
  SetScreenCursor(crDefault);
  // Read after the scope's own setting, which must not count as someone else's.
  settingsAtOpen_ = settings;
}

TModalCursorScope::~TModalCursorScope() {
  SetScreenCursor(settings == settingsAtOpen_ ? found_ : crDefault);
}

}  // namespace platform
