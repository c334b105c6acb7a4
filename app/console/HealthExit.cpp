#include "app/console/HealthExit.h"

#include "app/console/ExitCodes.h"

namespace console {

int HealthExitCode(THealthEnd end, health::TVerdict verdict) {
  switch (end) {
    case THealthEnd::kSilent: return kExitSilentLine;
    case THealthEnd::kNoNmea: return kExitNoNmea;
    case THealthEnd::kDeviceGone: return kExitDeviceGone;
    case THealthEnd::kListening:
    case THealthEnd::kTimeUp:
    case THealthEnd::kStopped: break;
  }
  switch (verdict) {
    case health::TVerdict::kWorking: return kExitVerdict;
    case health::TVerdict::kWorkingWithFindings: return kExitWorkingWithFindings;
    case health::TVerdict::kNotWorking: return kExitNotWorking;
    case health::TVerdict::kNotEnoughYet: return kExitNotEnoughYet;
  }
  return kExitFailure;
}

}  // namespace console
