// dozedodur-check: the baud-rate check in a terminal, on the same port and
// packet layers and the same check settings as the window.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/CulpritAdvice.h"
#include "app/console/CheckOptions.h"
#include "app/console/CheckPort.h"
#include "app/console/ConsoleCheck.h"
#include "app/console/ConsoleLoop.h"
#include "app/console/DevicePathPort.h"
#include "app/console/ExitCodes.h"
#include "app/console/FindReceiver.h"
#include "app/console/HealthCheck.h"
#include "app/console/RecordingCheck.h"
#include "app/console/KeepReportOnScreen.h"
#include "app/console/LiveCheck.h"
#include "app/console/OpenFailureExit.h"
#include "app/console/PlatformWords.h"
#include "app/console/PowerUpAllPorts.h"
#include "app/console/StopSignals.h"
#include "app/console/Terminal.h"
#include "app/version/ProgramVersion.h"
#include "packet/HandOver.h"
#include "port/ComDispatcher.h"
#include "port/ComPort.h"

using namespace console;

namespace {

int UsageError(const std::string& message) {
  std::cerr << "dozedodur-check: " << message << "\nTry 'dozedodur-check --help'." << std::endl;
  return kExitUsage;
}

// Adapters plugged in whose port never came: said wherever a port is missed.
void TellDriverlessAdapters() {
  if (const std::string note = DriverlessAdapterNote(); !note.empty()) std::cerr << note << std::endl;
}

int NoPortFound() {
  std::cerr << "dozedodur-check: no serial port found; " << PlatformWords().noPortHint << std::endl;
  TellDriverlessAdapters();
  return kExitNoSuchPort;
}

// No port found is a failure here too, as scripts test it: exit code 3 and
// no line on standard output (with --json no object either).
int ListPorts(const TCheckOptions& options) {
  const std::vector<listening::TCheckPort> found = FoundPorts();
  if (found.empty()) return NoPortFound();
  WritePortList(std::cout, found, options.json);
  TellDriverlessAdapters();
  return kExitVerdict;
}

// The loop takes the detectors' events and the port's news, and serves the
// events while the main thread waits for the port's threads, for as long as
// this lives.
class TLoopWiring {
public:
  explicit TLoopWiring(TConsoleLoop& loop) {
    packet::SetHandOver(&loop);
    port::SetWaitHook([&loop] { loop.ServePending(); });
    port::SetUiPoster([&loop](std::function<void()> job) { loop.Post(std::move(job)); });
  }
  ~TLoopWiring() {
    port::SetUiPoster(nullptr);
    port::SetWaitHook(nullptr);
    packet::SetHandOver(nullptr);
  }
  TLoopWiring(const TLoopWiring&) = delete;
  TLoopWiring& operator=(const TLoopWiring&) = delete;
};

// The requests to stop, handed to the check on the loop while it lives.
// Each check is destroyed, its ports closed, before its signals go: on
// Windows a closed console window ends the process as soon as their handler
// lets go.
template <typename TCheck>
TStopSignals StopSignalsFor(TConsoleLoop& loop, std::optional<TCheck>& check) {
  return TStopSignals([&loop, &check](int signal) {
    loop.Post([&check, signal] {
      if (check) check->Stop(signal);
    });
  });
}

int Check(const TCheckOptions& options, const listening::TCheckPort& port) {
  TConsoleLoop loop;
  TLoopWiring wiring(loop);
  std::optional<TConsoleCheck> check(std::in_place, loop, port, options, std::cout, std::cerr, IsTerminal(stderr));
  // Before the port's threads start, so that they leave the signals alone.
  TStopSignals signals = StopSignalsFor(loop, check);
  try {
    check->Open();
  } catch (...) {
    return ReportOpenFailure(std::cerr, port, std::current_exception());
  }
  const int exitCode = check->Run();
  check.reset();
  return exitCode;
}

// A check of several ports at once (TLiveCheck, TPowerUpAllPorts), or of a
// running receiver on one: it opens its ports itself, after the signals are
// set up.
template <typename TPortsCheck>
int CheckPorts(const TCheckOptions& options, std::vector<listening::TCheckPort> ports) {
  TConsoleLoop loop;
  TLoopWiring wiring(loop);
  std::optional<TPortsCheck> check(std::in_place, loop, std::move(ports), options, std::cout, std::cerr,
                                   IsTerminal(stderr));
  TStopSignals signals = StopSignalsFor(loop, check);
  const int exitCode = check->Run();
  check.reset();
  return exitCode;
}

int CheckHealth(const TCheckOptions& options, const listening::TCheckPort& port) {
  TConsoleLoop loop;
  TLoopWiring wiring(loop);
  std::optional<THealthCheck> check(std::in_place, loop, port, options, std::cout, stdout, std::cerr, stderr);
  TStopSignals signals = StopSignalsFor(loop, check);
  const int exitCode = check->Run();
  check.reset();
  return exitCode;
}

// The receiver found first among ports, then its report, at the rate proven
// there (tried first).
int FindAndCheckHealth(const TCheckOptions& options, std::vector<listening::TCheckPort> ports) {
  listening::TSearchOutcome outcome;
  {
    TConsoleLoop loop;
    TLoopWiring wiring(loop);
    std::optional<TFindReceiver> find(std::in_place, loop, std::move(ports), options, std::cerr, IsTerminal(stderr));
    TStopSignals signals = StopSignalsFor(loop, find);
    const int exitCode = find->Run();
    outcome = find->Outcome();
    find.reset();
    if (exitCode != kExitVerdict) return exitCode;
  }
  std::optional<TReceiverChoice> choice;
  {
    // While the user is asked no port is open: a request to stop ends the
    // check there and then, as one before any verdict.
    TStopSignals signals([](int signal) { std::_Exit(kExitSignalBase + signal); });
    choice = ChooseReceiverPort(outcome, options, std::cerr, std::cin, IsTerminal(stdin) && IsTerminal(stderr));
  }
  if (!choice->port) return choice->exitCode;
  TCheckOptions atItsRate = options;
  std::erase(atItsRate.rates, choice->port->baud);
  atItsRate.rates.insert(atItsRate.rates.begin(), choice->port->baud);
  return CheckHealth(atItsRate, choice->port->port);
}

int CheckOn(const TCheckOptions& options, const listening::TCheckPort& port) {
  if (options.health) return CheckHealth(options, port);
  return options.live ? CheckPorts<TLiveCheck>(options, {port}) : Check(options, port);
}

int CheckOnePort(const TCheckOptions& options) {
  if (options.port && *options.port != kAllPorts) {
    std::optional<TDevicePathPort> pathPort;
    listening::TCheckPort port;
    try {
      if (const auto number = ComNumberOf(*options.port)) {
        port = {*number, port::PortDisplayName(*number), port::PortDeviceName(*number)};
      } else {
        pathPort.emplace(*options.port);
        port = {pathPort->ComNumber(), *options.port, *options.port};
      }
    } catch (const std::invalid_argument& e) {
      return UsageError(e.what());
    }
    return CheckOn(options, port);
  }

  // No guessing among several ports, unless all are asked for, or the
  // health check finds the receiver's.
  const std::vector<listening::TCheckPort> found = FoundPorts();
  if (found.empty()) return NoPortFound();
  if (options.health && (options.port || found.size() > 1)) return FindAndCheckHealth(options, found);
  if (options.port)  // all
    return options.live ? CheckPorts<TLiveCheck>(options, found) : CheckPorts<TPowerUpAllPorts>(options, found);
  if (found.size() > 1) {
    std::cerr << "dozedodur-check: " << found.size() << " ports found; choose one with --port:" << std::endl;
    WritePortList(std::cerr, found, false);
    std::cerr << "or listen on all of them at once with --port all" << std::endl;
    return kExitUsage;
  }
  return CheckOn(options, found.front());
}

int Main(int argc, char** argv) {
  TCheckOptions options;
  try {
    options = ParseCheckOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    return UsageError(e.what());
  }
  if (options.help) {
    std::cout << CheckHelp();
    return kExitVerdict;
  }
  if (options.version) {
    std::cout << "dozedodur-check " << DD_VERSION << std::endl;
    return kExitVerdict;
  }
  try {
    if (options.from) return CheckRecording(options, std::cout, std::cerr);
    return options.list ? ListPorts(options) : CheckOnePort(options);
  } catch (const std::exception& e) {
    std::cerr << "dozedodur-check: " << e.what() << std::endl;
    return kExitFailure;
  }
}

}  // namespace

int main(int argc, char** argv) {
  return KeepReportOnScreen([argc, argv] { return Main(argc, argv); });
}
