#pragma once
// The console check's exit codes. Each is listed in --help and in the
// manual page; scripts rely on them, so they never change meaning.
namespace console {

enum TExitCode : int {
  kExitVerdict = 0,         // a verdict (--watch: stopped after one or more)
  kExitFailure = 1,         // any other failure, told on standard error
  kExitUsage = 2,           // bad command line, or several ports and none chosen
  kExitNoSuchPort = 3,      // the port or device does not exist, or no port was found
  kExitPortBusy = 4,        // another program holds the port
  kExitPermissionDenied = 5,
  kExitNoBaudLine = 6,      // --timeout passed without a power-up line (--live, --health: without a rate)
  kExitDeviceGone = 7,      // the device went away while the check listened
  kExitSilentLine = 8,      // --live, --health: not a byte came
  kExitNoNmea = 9,          // --live, --health: bytes, but no NMEA at any rate tried
  // --health, by its verdict (kExitVerdict: working).
  kExitWorkingWithFindings = 10,
  kExitNotWorking = 11,     // NMEA flows, but no AIS message in a listening long enough to judge
  kExitNotEnoughYet = 12,   // too short a listening to judge: no AIS message yet
  // 128 + N: stopped by signal N before any verdict (--health: before the
  // rate was found) (Ctrl+C: 130).
  kExitSignalBase = 128,
};

}  // namespace console
