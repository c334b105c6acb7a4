#pragma once
// The console check's command line.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace console {

struct TCheckOptions {
  std::optional<std::string> port;  // "COMn" or a device path, as given
  bool watch = false;
  bool json = false;
  std::optional<std::chrono::milliseconds> timeout;
  bool list = false;
  bool help = false;
};

// Throws std::invalid_argument with a message for the user.
TCheckOptions ParseCheckOptions(const std::vector<std::string>& args);

extern const char* const kCheckHelp;

}  // namespace console
