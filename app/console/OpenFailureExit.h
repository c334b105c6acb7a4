#pragma once
// A port that would not open: the line for standard error and the exit code
// that tells a script why.
#include <exception>
#include <ostream>

#include "app/console/CheckPort.h"

namespace console {

int ReportOpenFailure(std::ostream& err, const listening::TCheckPort& port, std::exception_ptr failure);

// The exit code alone.
int OpenFailureExitCode(std::exception_ptr failure);

}  // namespace console
