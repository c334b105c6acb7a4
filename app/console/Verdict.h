#pragma once
// One verdict as the console check reports it: the verdict's text, or with
// --json one object on one line.
#include <optional>
#include <ostream>
#include <string>

namespace console {

struct TVerdict {
  std::string port;
  std::string device;
  int baud;                                 // 4800 or 38400
  std::optional<long long> msFromBaudLine;  // none: an RMC line came alone
};

// namePort: the text begins with the port, "COM2: ", as when all listen.
void WriteVerdict(std::ostream& out, const TVerdict& verdict, bool json, bool namePort);

}  // namespace console
