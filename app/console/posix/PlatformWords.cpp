#include "app/console/PlatformWords.h"

#include "port/posix/PortMap.h"

namespace console {

// Hands out the POSIX wording, built once at the first call and shared by reference from then on.
// The values are matched to the fields of TPlatformWords by position, and nearly all are strings,
// so two swapped ones would still compile. Some carry their own line breaks and indent, to be kept
// when the words change.
const TPlatformWords& PlatformWords() {
  static const TPlatformWords words{
      port::kMaxMappedPort,
      "a COM number of the port map (DOZEDODUR_PORTS,\n"
      "                     or the built-in table), or a device path such as\n"
      "                     /dev/ttyUSB0",
      "/dev/ttyUSB1",
      "/dev/ttyS0",
      "/dev/ttyUSB1",
      "Ctrl+C, SIGTERM or SIGHUP",
      "  128+N  stopped by signal N before any verdict (--health: before the\n"
      "         rate was found) (Ctrl+C: 130)",
      "name the device with --port PATH, or map it to a COM number in DOZEDODUR_PORTS",
      "ports another\n"
      "                     program holds skipped with the holder named",
      "  4    the port is busy: another program holds it (named on standard error,\n"
      "       with what to do about the programs known to take serial ports)\n"
      "  5    permission denied: standard error names the group to join, if any",
      "the manual page (man dozedodur-check), HEALTH REPORT",
  };
  return words;
}

}  // namespace console
