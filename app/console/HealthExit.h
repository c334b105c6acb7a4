#pragma once
// The exit code of a health check that gave its report: by the verdict,
// unless the rate search failed or the device went away.
#include "app/report/HealthReport.h"

namespace console {

int HealthExitCode(report::THealthEnd end, health::TVerdict verdict);

}  // namespace console
