#pragma once
// The power-up check on every port found at once (--port all): one check
// per port, all on the loop of the console program's main thread. The first
// port whose power-up gives a verdict is named with it, and that ends the
// run (with --watch, every verdict is named and Ctrl+C ends it). A port that
// will not open is skipped with the reason, its holder named.
#include <memory>
#include <ostream>
#include <vector>

#include "app/console/CheckOptions.h"
#include "app/console/CheckPort.h"
#include "app/console/ConsoleCheck.h"
#include "app/console/ConsoleLoop.h"

namespace console {

class TPowerUpAllPorts {
public:
  // Nothing opens yet.
  TPowerUpAllPorts(TConsoleLoop& loop, std::vector<listening::TCheckPort> ports, const TCheckOptions& options,
                   std::ostream& out, std::ostream& err, bool spinnerOn);

  // Opens the ports and runs the loop until a check ends; returns the exit
  // code.
  int Run();
  // On the loop's thread: a request to stop by the given signal.
  void Stop(int signal);

private:
  TConsoleLoop& loop_;
  std::ostream& err_;
  std::vector<listening::TCheckPort> ports_;
  std::vector<std::unique_ptr<TConsoleCheck>> checks_;
};

}  // namespace console
