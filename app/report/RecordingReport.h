#pragma once
// The report of a recording read instead of a port (--from): its heading
// and line rows, by the time the recording itself gives.
#include <string>

#include "app/health/RecordingClock.h"
#include "app/report/HealthReport.h"

namespace report {

class TTextReport;

std::string RecordingHeading(const THealthReport& report);
void RecordingLineRows(TTextReport& text, const THealthReport& report);
const char* RecordingTimeCode(health::TRecordingTime time);

}  // namespace report
