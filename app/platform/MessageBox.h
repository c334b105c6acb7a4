#pragma once
// The program's modal message boxes. Each has one "OK" button that is both
// the default and the cancel button; the call returns once the box is closed,
// and the box's own event loop keeps timers and hand-overs running meanwhile.
#include <string>

namespace platform {

enum TMessageKind {
  mkInformation,  // caption "Informationen", information icon
  mkWarning,      // caption "Warnung", exclamation icon
  mkError         // caption the application's title, error icon
};

void ShowMessageBox(TMessageKind kind, const std::string& text);

}  // namespace platform
