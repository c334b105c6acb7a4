#include "app/console/CheckOptions.h"

#include <cmath>
#include <stdexcept>

namespace console {

const char* const kCheckHelp = R"(Usage: dozedodur-check [--port COMn|PATH] [--watch] [--json] [--timeout SECONDS]
       dozedodur-check --list [--json]

Tells at which baud rate (4800 or 38400) a Tarnel AIS receiver sends NMEA.
Wire the receiver's data output to a serial port, start the check and switch
the receiver off and on. The port listens at 4800 baud and nothing is sent.
The verdict goes to standard output:

  Baud-Rate = 4.800 bd      an RMC line came within 500 ms of the power-up line
  Baud-Rate = 38.400 bd     none came

Options:
  --port COMn|PATH   the port: a COM number of the port map (DOZEDODUR_PORTS,
                     or the built-in table), or a device path such as
                     /dev/ttyUSB0. Without it the only port found is used;
                     with several found, they are listed and you choose.
  --watch            judge every power-up until Ctrl+C, SIGTERM or SIGHUP
  --json             one JSON object per verdict on standard output, and
                     nothing else there: {"port": "COM1", "device":
                     "/dev/ttyUSB0", "baud": 4800, "ms_from_baud_line": 151}
                     (null when an RMC line came without a power-up line)
  --timeout SECONDS  give up when no power-up line has come for SECONDS
                     (with --watch: since the start or the last verdict);
                     without it the check waits for ever
  --list             list the ports found, with their devices
  --help             show this text

Exit codes:
  0    a verdict (with --watch: stopped after one or more verdicts)
  1    any other failure, told on standard error
  2    bad command line, or several ports found and none chosen
  3    no such port or device, or no port found
  4    the port is busy: another program holds it (named on standard error)
  5    permission denied: standard error names the group to join, if any
  6    --timeout passed without a power-up line
  7    the device went away (unplugged) while the check listened
  128+N  stopped by signal N before any verdict (Ctrl+C: 130)
)";

namespace {

std::chrono::milliseconds ParseSeconds(const std::string& text) {
  std::size_t used = 0;
  double seconds = 0;
  try {
    seconds = std::stod(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // Up to a day; below a millisecond nothing could be judged.
  if (used == 0 || used != text.size() || !std::isfinite(seconds) || seconds < 0.001 || seconds > 86400)
    throw std::invalid_argument("--timeout takes seconds from 0.001 to 86400, not \"" + text + "\"");
  return std::chrono::milliseconds(std::llround(seconds * 1000));
}

}  // namespace

TCheckOptions ParseCheckOptions(const std::vector<std::string>& args) {
  TCheckOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    if (const std::size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    auto takeValue = [&]() -> std::string {
      if (value) return *value;
      if (i + 1 >= args.size()) throw std::invalid_argument(name + " needs a value");
      return args[++i];
    };
    auto noValue = [&] {
      if (value) throw std::invalid_argument(name + " takes no value");
    };

    if (name == "--help" || name == "-h") {
      noValue();
      o.help = true;
    } else if (name == "--watch") {
      noValue();
      o.watch = true;
    } else if (name == "--json") {
      noValue();
      o.json = true;
    } else if (name == "--list") {
      noValue();
      o.list = true;
    } else if (name == "--port") {
      o.port = takeValue();
      if (o.port->empty()) throw std::invalid_argument("--port needs a COM number or a device path");
    } else if (name == "--timeout") {
      o.timeout = ParseSeconds(takeValue());
    } else {
      throw std::invalid_argument("unknown option \"" + args[i] + "\"");
    }
  }
  if (o.list && (o.port || o.watch || o.timeout))
    throw std::invalid_argument("--list goes with --json only");
  return o;
}

}  // namespace console
