#pragma once
// A port refused by a holder that this user cannot see: /proc shows another
// user's open files to root alone, so what every user may read is used
// instead: command lines that name the device, the kernel's serial console,
// and the programs known to take ports that run at all.
#include <string>
#include <vector>

struct TSeenProcess {
  long pid;
  std::string name;                    // as /proc/<pid>/comm shows it
  std::vector<std::string> arguments;  // its command line, the program first
};

struct TSeenSystem {
  std::vector<TSeenProcess> processes;
  std::vector<std::string> consoles;  // the kernel's consoles ("ttyS0")
};

// Lines for a device ("/dev/ttyS0", and the name it leads to: "ttyS0"), each
// beginning "held by a process this user cannot see; "; empty when nothing
// seen points to a holder. `busy`: the device was refused as in use, not
// for permissions, so a known program running anywhere is a clue too.
std::string UnseenHolderClues(const std::string& devicePath, const std::string& deviceName, bool busy,
                              const TSeenSystem& seen);

// The same for this system, as this user sees it; empty for root, who sees
// every holder, and on Windows, which shows none.
std::string UnseenHolderNote(const std::string& devicePath, bool busy);
