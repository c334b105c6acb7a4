#pragma once
// --from FILE: a recording of a receiver's output read instead of a port,
// with the time the recording itself gives (RecordingClock.h), and the same
// report; what only a port can give (the rate, bytes a second, silences) is
// left out, and so are the rates and the minute lines when it has no time.
#include <ostream>
#include <string>

#include "app/console/CheckOptions.h"
#include "app/report/HealthReport.h"
#include "app/report/TextReport.h"

namespace console {

// Writes the report to out and returns the exit code; a file that cannot be
// read is told on err, exit code 1.
int CheckRecording(const TCheckOptions& options, std::ostream& out, std::ostream& err);

}  // namespace console
