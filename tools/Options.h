#pragma once
// The simulator's command line.
#include <optional>
#include <string>
#include <vector>

#include "Installation.h"
#include "ReceiverPower.h"

namespace sim {

struct Options {
  std::string device;              // empty: a new pseudo-terminal
  std::string link;                // symbolic link to the pseudo-terminal
  std::optional<int> powerUpRate;  // power up at start
  std::optional<int> runningRate;  // run at start, as a receiver on long since
  std::string logPath;
  int stopOnQuit = 0;              // process to end before the line closes
  std::optional<std::chrono::milliseconds> loseUnread;  // the other end is held open all the time
  std::size_t staleAfterSwitch = 0;
  PowerSettings power;
  std::optional<InstallationSettings> installation;  // what a running receiver hears, --traffic
  bool help = false;
};

// Throws std::invalid_argument with a message for the user.
Options ParseOptions(const std::vector<std::string>& args);

extern const char* const kHelpText;

}  // namespace sim
