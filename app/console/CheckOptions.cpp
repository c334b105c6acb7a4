/*
 * Turns the command line into a TCheckOptions and builds the help text. ParseCheckOptions works in
 * two stages: a loop stores each option, passing values to the small parsers, and then a row of
 * checks refuses options that do not go together. The default rates are filled in last, because
 * until then an empty list means that --rates was not given. Bad input leaves as
 * std::invalid_argument with a message that names the option, so a caller never receives
 * half-checked options. CheckHelp stands apart and only fills the platform's words into a fixed
 * text.
 */
#include "app/console/CheckOptions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "app/console/PlatformWords.h"
#include "app/console/ReachOptions.h"

namespace console {

namespace {

// Words in braces such as {port} are filled in by CheckHelp; a new one needs a row in its table,
// or it is shown as it stands. The limits, the default time and the six rates are typed out here
// by hand, so a change to kShortestHealthFor, kLongestHealthFor or kLiveRates must be carried
// over.
const char* const kHelpText = R"(Usage: dozedodur-check [--port COMn|PATH|all] [--watch] [--json] [--timeout SECONDS]
       dozedodur-check --live [--port COMn|PATH|all] [--rates LIST] [--json] [--timeout SECONDS]
       dozedodur-check --health [--port COMn|PATH|all] [--for SECONDS] [--rates LIST]
                       [--position LAT,LON] [--antenna-height METRES]
                       [--record FILE] [--picture FILE] [--json]
                       [--timeout SECONDS]
       dozedodur-check --health --from FILE [--position LAT,LON]
                       [--antenna-height METRES] [--picture FILE] [--json]
       dozedodur-check --list [--json]
       dozedodur-check --help
       dozedodur-check --version

Tells at which baud rate (4800 or 38400) a Tarnel AIS receiver sends NMEA.
Wire the receiver's data output to a serial port, start the check and switch
the receiver off and on. The port listens at 4800 baud and nothing is sent.
The verdict goes to standard output:

  Baud-Rate = 4.800 bd      an RMC line came within 500 ms of the power-up line
  Baud-Rate = 38.400 bd     none came

With --live the receiver stays on: the check listens to what it sends, at
4800, 38400, 9600, 19200, 57600 and 115200 baud in turn, until two whole
NMEA sentences in a row with good checksums prove a rate:

  COM7 ({device7}): NMEA at 38400 baud (!AIVDM, $GPRMC; 5 sentences)

With --health the rate is found as with --live, then the check listens at
it for 60 s (--for) and reports on standard output whether the receiver
hears ships and its GPS has a fix: the line (bytes, sentences, damaged
ones), the AIS messages and stations heard, the GPS, a verdict ("working",
"working, with findings", "not working", "not enough heard yet to judge")
and one line of advice per finding. It also tells how far the antenna
hears: the farthest ship of each class, base station and aid to navigation,
and the farthest ships in each of 12 directions, from the positions they
send, measured from the GPS's fix (or --position); and the traffic minute
by minute. On a terminal the report is drawn from the first second and
again each second in place. Ctrl+C ends the listening early and still
gives the report of what was heard. With several ports found and no
--port, --health finds the receiver itself: it listens on every port at
once, as --live --port all does, and reports on the one where a rate is
proven, naming it and the rate. When that is several, it asks which one
on a terminal, or else lists them with their rates (exit code 2: choose
with --port); when none, it tells what each port gave. The verdicts, and
the findings with their codes, are listed in
{reportDoc}.

Options:
  --port COMn|PATH   the port: {port}.
                     Without it the only port found is used; with several
                     found, they are listed on standard error and the
                     check ends (exit code 2): choose one with --port
                     (--health finds the receiver's itself).
                     all: every port found at once, {skipped};
                     the first port whose power-up gives a verdict is
                     named with it, "COM2: Baud-Rate = 4.800 bd"; with
                     --live, each port where a rate is proven; with
                     --health, the receiver's found even when only one
                     port is
  --live             check a running receiver, without switching it off:
                     listen at each rate in turn, sending nothing, and
                     again while bytes come and none is proven (10 s)
  --health           check a running receiver's installation: find its
                     rate as --live does, listen for --for seconds and
                     report on that one port; with several ports, first
                     find the one where a rate is proven
  --for SECONDS      with --health, how long to listen once the rate is
                     found: whole seconds from 10 to 86400, a day
                     (default 60); no AIS message in less than 7 minutes
                     is not yet a verdict
  --position LAT,LON with --health, the receiver's position in decimal
                     degrees, north and east positive (--position
                     51.4775,-0.4614), for a receiver without GPS or a
                     station on shore; the GPS's fix is then not used
  --from FILE        with --health, read a recording of a receiver's output
                     (NMEA lines as it sent them) instead of a port and
                     give the same report; the rate, bytes a second and
                     silences, which only a port gives, are left out. Time
                     comes from the lines' tag blocks (c:, UNIX time), else
                     from the GPS's RMC and GGA times; with neither, the
                     rates and the minute lines are left out. A file that
                     cannot be read: exit code 1
  --record FILE      with --health, write what is heard once the rate is
                     proven to FILE, each line as it came with a tag block
                     of its time (c:), to read again with --from or to
                     send when asking for help; written as FILE.part and
                     renamed when whole. A file that cannot be written:
                     exit code 1
  --antenna-height METRES
                     with --health, the antenna's height above the water:
                     the report gives the radio horizon to a class A
                     ship's antenna and the reach as a share of it
  --picture FILE     with --health, draw the reach (a polar plot, north up)
                     and the traffic minute by minute (bars) side by side
                     as SVG in FILE, with the final report; written as
                     FILE.part and renamed when whole. A file that cannot
                     be written: exit code 1
  --rates LIST       with --live or --health, the rates to try, in order,
                     from those six, separated by commas: --rates 38400,4800
  --watch            judge every power-up until {stops}
  --json             one JSON object per verdict on standard output, and
                     nothing else there: {"port": "COM1", "device":
                     "{device1-json}", "baud": 4800, "ms_from_baud_line": 151}
                     (null when an RMC line came without a power-up line);
                     with --live: {"port": "COM7", "device": "{device7-json}",
                     "baud": 38400, "sentences": 5, "types": ["AIVDM",
                     "GPRMC"], "ms": 2310}; with --health the whole
                     report as one object, each finding with its "code",
                     "fault" and "advice" (see --health above)
  --timeout SECONDS  give up when no power-up line has come for SECONDS
                     (with --watch: since the start or the last verdict);
                     without it the check waits for ever; with --live,
                     the whole run's limit; with --health, the rate
                     search's
  --list             list the ports found, with their devices (none found:
                     exit code 3, and with --json no line)
  --help             show this text
  --version          show the version

Exit codes:
  0    a verdict (with --watch: stopped after one or more verdicts;
       --health: working)
  1    any other failure, told on standard error
  2    bad command line, or several ports found and none chosen (--health:
       a running receiver found on several and none chosen)
  3    no such port or device, or no port found
{busyDenied}
  6    --timeout passed without a power-up line (--live: without a verdict;
       --health: without a rate)
  7    the device went away (unplugged) while the check listened (--health:
       the report tells what came before)
  8    --live, --health: a silent line, not a byte came (for 5 s, or until
       --timeout); --health reports it with its advice (on several ports:
       every port silent, each told on standard error)
  9    --live, --health: bytes but no NMEA at any rate tried, round after
       round for 10 s: data and ground swapped, an RS-422 pair reversed, or
       a rate not tried; --health reports it with its advice (on several
       ports: no rate on any, bytes on one at least, each port told)
  10   --health: working, with findings (each with its advice)
  11   --health: not working: no AIS message in 7 minutes or more, whether
       NMEA still flows or the line went silent or lost its NMEA after its
       rate was found; the receiver stopped sending; or AIS came that
       cannot be read
  12   --health: not enough heard yet to judge: no AIS message yet, in less
       than 7 minutes
{stopped}
)";

}  // namespace

// Works on a fresh copy of the text at each call. The tokens are replaced in the order of the
// table, so a token inside an inserted value is replaced too if its row comes later. The closing
// brace is part of each token, which keeps {device7} from matching the start of {device7-json}.
std::string CheckHelp() {
  const TPlatformWords& words = PlatformWords();
  std::string text = kHelpText;
  for (const auto& [token, value] : {std::pair<const char*, const char*>{"{port}", words.portOption},
                                     {"{device1-json}", words.deviceJson1},
                                     {"{device7-json}", words.deviceJson7},
                                     {"{device7}", words.device7},
                                     {"{stops}", words.stops},
                                     {"{stopped}", words.stoppedExitCodes},
                                     {"{skipped}", words.skippedPorts},
                                     {"{busyDenied}", words.busyDeniedExitCodes},
                                     {"{reportDoc}", words.reportDocument}}) {
    // Replaces every occurrence, as {device7} may stand in the text more than once. The search
    // resumes at the start of the inserted value, not behind it, so a value must not contain its
    // own token: the loop would never end.
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at))
      text.replace(at, std::strlen(token), value);
  }
  return text;
}

namespace {

// Accepts what std::stod reads, fractions and exponents included: "0.25" gives 250 ms and "1e3"
// gives 1000 s. The whole text must be used up, so "10s" is refused: stod stops after 2 of its 3
// characters.
std::chrono::milliseconds ParseSeconds(const std::string& text) {
  std::size_t used = 0;
  double seconds = 0;
  try {
    seconds = std::stod(text, &used);
  } catch (const std::exception&) {
    // Text that is no number and a number too large for a double both end here; 0 characters used
    // sends them to the same message as a value out of range. The finite test there is needed for
    // "nan", which passes both range comparisons.
    used = 0;
  }
  // Up to a day; below a millisecond nothing could be judged.
  if (used == 0 || used != text.size() || !std::isfinite(seconds) || seconds < 0.001 || seconds > 86400)
    throw std::invalid_argument("--timeout takes seconds from 0.001 to 86400, not \"" + text + "\"");
  // Rounded, not cut off: 2.3456 gives 2346 ms. The lower limit of 0.001 makes the smallest result
  // 1 ms, so a given timeout never becomes zero.
  return std::chrono::milliseconds(std::llround(seconds * 1000));
}

// Whole seconds: the report counts in them.
std::chrono::seconds ParseHealthFor(const std::string& text) {
  // At most five digits, enough for 86400, so std::stoi cannot overflow. Signs, spaces and
  // fractions fail the digit test, while leading zeros pass: "00060" is 60.
  const bool digits = !text.empty() && text.size() <= 5 &&
                      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  // Text that failed the test becomes 0, which the range check below refuses with the same message
  // as a number out of range. That holds as long as kShortestHealthFor stays above 0.
  const std::chrono::seconds seconds(digits ? std::stoi(text) : 0);
  if (seconds < kShortestHealthFor || seconds > kLongestHealthFor)
    throw std::invalid_argument("--for takes whole seconds from " + std::to_string(kShortestHealthFor.count()) +
                                " to " + std::to_string(kLongestHealthFor.count()) + ", not \"" + text + "\"");
  return seconds;
}

// "38400,4800": rates of the six, each once.
std::vector<int> ParseRates(const std::string& text) {
  // Keeps the order in which the user named the rates. The list returned is never empty, since an
  // empty text throws; ParseCheckOptions relies on this to tell whether --rates was given.
  std::vector<int> rates;
  std::size_t from = 0;
  for (;;) {
    // Without a further comma, find gives npos and min turns it into the end of the text. For
    // "38400,4800" the commas are found at 5 and then at 10, the text's size, which gives the
    // items "38400" and "4800".
    const std::size_t comma = std::min(text.find(',', from), text.size());
    const std::string item = text.substr(from, comma - from);
    // Compared as text, so only the plain spelling counts: "04800" and " 4800" are refused. So is
    // the empty item that a doubled or trailing comma leaves.
    const auto known = std::find_if(listening::kLiveRates.begin(), listening::kLiveRates.end(),
                                    [&item](int rate) { return std::to_string(rate) == item; });
    if (known == listening::kLiveRates.end())
      throw std::invalid_argument("--rates takes rates from 4800, 38400, 9600, 19200, 57600 and 115200, "
                                  "separated by commas, not \"" + item + "\"");
    if (std::find(rates.begin(), rates.end(), *known) != rates.end())
      throw std::invalid_argument("--rates names " + item + " twice");
    rates.push_back(*known);
    // The only way out without an exception. A trailing comma does not end here: in "38400," the
    // comma is at 5 and the size is 6, so one more round meets the empty item and throws.
    if (comma == text.size()) return rates;
    from = comma + 1;
  }
}

}  // namespace

// The arguments must come without the program's name, since the first one is already read as an
// option. An option given twice keeps its last value: --port COM1 --port COM2 chooses COM2.
TCheckOptions ParseCheckOptions(const std::vector<std::string>& args) {
  TCheckOptions o;
  bool forGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    // Splits at the first equals sign only, so --from=a=b.txt keeps "a=b.txt" as its value. An
    // argument without the two dashes is not split: "-h=1" stays whole and ends as an unknown
    // option.
    if (const std::size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
      // Copied before the name is shortened, which would cut the value off. "--port=" gives an
      // empty value, which is not the same as none: takeValue then returns it and does not reach
      // for the next argument.
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    // Call it at most once per option: in the form with a space it moves i on, so that the loop
    // does not read the value as an option. The next argument is taken whatever it begins with,
    // which lets --position -33.9,18.4 pass its negative latitude on.
    auto takeValue = [&]() -> std::string {
      if (value) return *value;
      if (i + 1 >= args.size()) throw std::invalid_argument(name + " needs a value");
      return args[++i];
    };
    // Without this check "--json=no" would switch JSON on, as the value would be dropped unread.
    auto noValue = [&] {
      if (value) throw std::invalid_argument(name + " takes no value");
    };

    if (name == "--help" || name == "-h") {
      noValue();
      // Only noted; parsing goes on, so a mistake elsewhere on the line still throws even when
      // help was asked for.
      o.help = true;
    } else if (name == "--version") {
      noValue();
      o.version = true;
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
      // Catches both "--port=" and an empty argument after --port. Whether the port exists is not
      // looked at here.
      if (o.port->empty()) throw std::invalid_argument("--port needs a COM number or a device path");
    } else if (name == "--live") {
      noValue();
      o.live = true;
    } else if (name == "--health") {
      noValue();
      o.health = true;
    } else if (name == "--for") {
      o.healthFor = ParseHealthFor(takeValue());
      // Kept apart from healthFor because the time has a default: after --for 60 the value alone
      // could not show that the option was given, and the checks below need to know.
      forGiven = true;
    } else if (name == "--position") {
      o.position = ParsePosition(takeValue());
    } else if (name == "--from") {
      o.from = takeValue();
      if (o.from->empty()) throw std::invalid_argument("--from needs a file");
    } else if (name == "--record") {
      o.record = takeValue();
      if (o.record->empty()) throw std::invalid_argument("--record needs a file");
    } else if (name == "--picture") {
      o.picture = takeValue();
      if (o.picture->empty()) throw std::invalid_argument("--picture needs a file");
    } else if (name == "--antenna-height") {
      o.antennaMetres = ParseAntennaHeight(takeValue());
    } else if (name == "--rates") {
      o.rates = ParseRates(takeValue());
    } else if (name == "--timeout") {
      o.timeout = ParseSeconds(takeValue());
    } else {
      // Shows the argument as typed, with any "=value" part. A bare word such as "COM3" ends here
      // too, as there are no positional arguments.
      throw std::invalid_argument("unknown option \"" + args[i] + "\"");
    }
  }
  // The checks run after the loop, so the order of the options on the line does not matter.
  // --from, --record and --picture are not named here, but --list cannot pass with them: each
  // needs --health, which this check refuses, so their own checks below throw.
  if (o.list && (o.port || o.watch || o.timeout || o.live || o.health || !o.rates.empty() || forGiven || o.position ||
                 o.antennaMetres))
    throw std::invalid_argument("--list goes with --json only");
  if (o.live && o.health) throw std::invalid_argument("--live and --health are two checks: choose one");
  if (o.live && o.watch) throw std::invalid_argument("--watch goes without --live");
  if (o.health && o.watch) throw std::invalid_argument("--watch goes without --health");
  // Works only while the rates are still as the user gave them; the default must not be filled in
  // before this point, or every plain check would be refused.
  if (!o.live && !o.health && !o.rates.empty()) throw std::invalid_argument("--rates goes with --live or --health");
  if (!o.health && forGiven) throw std::invalid_argument("--for goes with --health");
  if (!o.health && (o.position || o.antennaMetres))
    throw std::invalid_argument("--position and --antenna-height go with --health");
  if (o.from && !o.health) throw std::invalid_argument("--from goes with --health");
  if (o.picture && !o.health) throw std::invalid_argument("--picture goes with --health");
  // A recording is made from a port, so --record is refused together with --from as well as
  // without --health.
  if (o.record && (!o.health || o.from)) throw std::invalid_argument("--record goes with --health on a port");
  // --health is certain here, as --from without it has already thrown. --position,
  // --antenna-height, --picture and --json remain allowed with a recording.
  if (o.from && (o.port || !o.rates.empty() || o.timeout || forGiven))
    throw std::invalid_argument("--from reads a recording instead of a port: --port, --rates, --timeout and --for "
                                "go with a port");
  // Done for every kind of run, so the options returned here always carry a list of rates. This
  // must stay behind the checks that read an empty list as "not given".
  if (o.rates.empty()) o.rates = listening::kLiveRates;
  return o;
}

}  // namespace console
