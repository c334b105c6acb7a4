#pragma once
// The port layer's prompt: shows the "Select Port" dialog and returns the
// chosen number, 0 for "OK" with nothing to choose from, or -1 for "Cancel"
// and the close box.

namespace win32 {

int PromptForPort();

}  // namespace win32
