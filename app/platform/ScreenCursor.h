#pragma once
// The application-wide cursor: one setting that every window of the program
// shows over its client area.

namespace platform {

enum TCursor : int {
  crDefault = 0,     // every window shows its own cursor
  crHourGlass = -11  // the busy cursor over every window
};

TCursor ScreenCursor();
// Setting the value already in force changes nothing on the screen, but
// still counts as a setting for the modal rule below.
void SetScreenCursor(TCursor cursor);

// What a modal box does with the cursor: crDefault while it is open; when it
// closes, the cursor it found, unless someone set the cursor meanwhile, in
// which case crDefault.
class TModalCursorScope {
public:
  TModalCursorScope();
  ~TModalCursorScope();
  TModalCursorScope(const TModalCursorScope&) = delete;
  TModalCursorScope& operator=(const TModalCursorScope&) = delete;

private:
  TCursor found_;
  unsigned long settingsAtOpen_;
};

// Supplied by the toolkit: shows the cursor over every window of the
// program, replacing the one shown before.
void ApplyScreenCursor(TCursor shown, TCursor cursor);

}  // namespace platform
