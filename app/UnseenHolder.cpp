/*
 * Gathers clues to a hidden port holder from a snapshot of processes and consoles, strongest
 * first. A command line or a kernel console that names the device counts whether or not the port
 * is busy. Programs that merely run are looked at last, and only for a busy port with no better
 * clue.
 */
#include "app/UnseenHolder.h"

#include <algorithm>

#include "app/CulpritAdvice.h"

namespace {

constexpr const char* kUnseen = "held by a process this user cannot see; ";

// A getty is given the bare name ("ttyS0"); a bare name that is no tty's
// ("0" for /dev/pts/0) would be any number on any command line.
bool NamesDevice(const std::string& argument, const std::string& devicePath, const std::string& deviceName) {
  return argument == devicePath || argument == "/dev/" + deviceName ||
         (deviceName.starts_with("tty") && argument == deviceName);
}

void AddLine(std::string& lines, const std::string& line) { lines += (lines.empty() ? "" : "\n") + line; }

}  // namespace

std::string UnseenHolderClues(const std::string& devicePath, const std::string& deviceName, bool busy,
                              const TSeenSystem& seen) {
  std::string lines;
  for (const TSeenProcess& process : seen.processes) {
    const auto& arguments = process.arguments;
    // The program's own name, argument 0, is no clue and is skipped; the size test comes first
    // because an empty command line has no second position to start from.
    if (arguments.size() < 2 || std::none_of(arguments.begin() + 1, arguments.end(), [&](const std::string& a) {
          return NamesDevice(a, devicePath, deviceName);
        }))
      continue;
    std::string line = kUnseen + std::string("process ") + std::to_string(process.pid) + " (" + process.name +
                       ") names " + deviceName + " on its command line";
    if (const auto advice = HolderAdvice(process.name)) line += ": " + *advice;
    AddLine(lines, line);
  }
  if (std::find(seen.consoles.begin(), seen.consoles.end(), deviceName) != seen.consoles.end())
    AddLine(lines, kUnseen + ("the kernel's serial console is on " + deviceName + ": ") + *HolderAdvice("getty"));
  if (!lines.empty() || !busy) return lines;
  std::vector<std::string> told;
  for (const TSeenProcess& process : seen.processes) {
    // One line per program name: two gpsd processes are told once. Names that gave no advice are
    // not stored.
    if (std::find(told.begin(), told.end(), process.name) != told.end()) continue;
    if (const auto advice = RunningCulpritAdvice(process.name, deviceName)) {
      AddLine(lines, kUnseen + *advice);
      told.push_back(process.name);
    }
  }
  return lines;
}
