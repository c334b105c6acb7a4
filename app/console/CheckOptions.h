#pragma once
// The console check's command line.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/listening/RateSearch.h"

#include "app/health/GreatCircle.h"

namespace console {

// --health: how long to listen once the rate is found.
inline constexpr std::chrono::seconds kDefaultHealthFor{60};
inline constexpr std::chrono::seconds kShortestHealthFor{10};
inline constexpr std::chrono::seconds kLongestHealthFor{86400};  // a day: faults that come and go

// --port all: every port found at once.
inline constexpr const char* kAllPorts = "all";

struct TCheckOptions {
  std::optional<std::string> port;  // "COMn", a device path or "all", as given
  bool watch = false;
  bool live = false;
  bool health = false;
  std::vector<int> rates;  // --live, --health: the rates to try, in order
  std::chrono::seconds healthFor = kDefaultHealthFor;
  bool json = false;
  // --health: the own position when the receiver has no GPS, and the
  // antenna's height above the water.
  std::optional<health::TPoint> position;
  std::optional<double> antennaMetres;
  // --health --from: a recording read instead of a port.
  std::optional<std::string> from;
  // --health --record: what is heard after the rate is proven, to a file.
  std::optional<std::string> record;
  // --health: the report's pictures as SVG, written with the final report.
  std::optional<std::string> picture;
  std::optional<std::chrono::milliseconds> timeout;
  bool list = false;
  bool help = false;
  bool version = false;
};


// Throws std::invalid_argument with a message for the user.
TCheckOptions ParseCheckOptions(const std::vector<std::string>& args);

// The text of --help, in this system's words.
std::string CheckHelp();

}  // namespace console
