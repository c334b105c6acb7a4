/*
 * Turns how a health check ended, and what it concluded, into an exit code: a silent line, no NMEA
 * or a lost device decides alone, whatever the verdict; any other end leaves it to the verdict.
 */
#include "app/console/HealthExit.h"

#include "app/console/ExitCodes.h"

namespace console {

int HealthExitCode(report::THealthEnd end, health::TVerdict verdict) {
  switch (end) {
    case report::THealthEnd::kSilent: return kExitSilentLine;
    case report::THealthEnd::kNoNmea: return kExitNoNmea;
    case report::THealthEnd::kDeviceGone: return kExitDeviceGone;
    case report::THealthEnd::kListening:
    case report::THealthEnd::kTimeUp:
    case report::THealthEnd::kStopped: break;
  }
  switch (verdict) {
    case health::TVerdict::kWorking: return kExitVerdict;
    case health::TVerdict::kWorkingWithFindings: return kExitWorkingWithFindings;
    case health::TVerdict::kNotWorking: return kExitNotWorking;
    case health::TVerdict::kNotEnoughYet: return kExitNotEnoughYet;
  }
  // Reached only by a verdict value outside the four above.
  return kExitFailure;
}

}  // namespace console
