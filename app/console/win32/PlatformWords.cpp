/*
 * Supplies the wording and the one number that differ on Windows, as a single constant table read
 * through one accessor. The values are given by position, so a new or moved entry must keep the
 * order in which TPlatformWords takes them.
 */
#include "app/console/PlatformWords.h"

namespace console {

const TPlatformWords& PlatformWords() {
  // Windows numbers each new USB adapter above the last, far beyond the
  // window's fixed list of 50; 256 is as far as it goes.
  static const TPlatformWords words{
      256,
      "a COM port as Windows names it, COM1\n"
      "                     to COM256, or its device path such as \\\\.\\COM7",
      "\\\\.\\COM7",
      "\\\\\\\\.\\\\COM1",
      "\\\\\\\\.\\\\COM7",
      "Ctrl+C, Ctrl+Break\n"
      "                     or closing the console window",
      "  130  stopped by Ctrl+C or Ctrl+Break before any verdict (--health:\n"
      "       before the rate was found)\n"
      "  143  stopped by closing the console window, logging off or shutting\n"
      "       down, before any verdict (--health: before the rate was found)",
      "plug in the adapter, check that the Device Manager shows it under\n"
      "\"Ports (COM & LPT)\", or name it with --port COMn",
      "ports another\n"
      "                     program holds skipped",
      "  4    the port is busy: another program holds it (Windows does not say\n"
      "       which: close the program that uses the port)\n"
      "  5    permission denied (Windows gives 4 for a port another program holds)",
      "README.txt, beside the program: THE HEALTH REPORT",
  };
  // The table is built once, on the first call, and lasts until the program ends, so a caller may
  // keep the reference.
  return words;
}

}  // namespace console
