#include "app/console/PlatformWords.h"

#include "port/posix/PortMap.h"

namespace console {

const TPlatformWords& PlatformWords() {
  static const TPlatformWords words{
      port::kMaxMappedPort,
      "a COM number of the port map (DOZEDODUR_PORTS,\n"
      "                     or the built-in table), or a device path such as\n"
      "                     /dev/ttyUSB0",
      "/dev/ttyUSB1",
      "/dev/ttyUSB0",
      "/dev/ttyUSB1",
      "Ctrl+C, SIGTERM or SIGHUP",
      "  128+N  stopped by signal N before any verdict (--health: before the\n"
      "         rate was found) (Ctrl+C: 130)",
      "name the device with --port PATH, or map it to a COM number in DOZEDODUR_PORTS",
  };
  return words;
}

}  // namespace console
