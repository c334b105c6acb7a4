#pragma once
// A console window that the check has to itself closes the moment the check
// ends, and its report with it: on Windows, one started from the Start menu
// or Explorer. There the check asks for Enter before it ends. Everywhere
// else it ends at once: in a Command Prompt, PowerShell or a terminal, which
// stay open; with standard input or standard error not on the console (a
// pipe, a file: nobody would see the question, or could answer it); and
// when the console itself goes away (closed, log-off, shutdown).
#include <functional>

namespace console {

// Runs the check and returns its exit code, whatever it is, after the wait
// where there is one. Whether the console is the check's own is seen before
// the check starts, as it was started.
int KeepReportOnScreen(const std::function<int()>& check);

}  // namespace console
