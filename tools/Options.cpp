/*
 * Turns the command line into one Options value in a single pass from left to right, then checks
 * which options go together once all are read, so their order does not matter. Numbers, rates and
 * fault names that do not fit throw std::invalid_argument naming the option, so a caller gets
 * complete settings or an exception. What belongs to --traffic gathers in a local
 * InstallationSettings and reaches the result only if that option was given. Ranges and defaults
 * told in the help text are not derived from the code: whoever changes one must change the other.
 */
#include "Options.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace sim {

// A raw string, so its line breaks and quotes are printed as they stand. It would end early at a
// closing parenthesis directly followed by a double quote, so no new text may contain that pair.
const char* const kHelpText = R"(Usage: receiver_sim [options]

Simulates an AIS receiver on a serial line, as a port listening at 4800 baud
(8N1) reads it, for trying out Doze-Dodur without hardware. It makes a
pseudo-terminal and prints its path on the first line of standard output
(or writes to the serial device given with --device), then waits for keys:

  4   power-cycle the receiver as a 4800-baud receiver
  3   power-cycle the receiver as a 38400-baud receiver
  r   a running receiver at 38400 baud (on long since: no power-up line)
  l   a running receiver at 4800 baud
  h   a running receiver at 115200 baud
  0   switch the receiver off (at once, in the middle of a line if need be)
  q   quit (also Ctrl-C, SIGTERM, SIGHUP)
  ?   show the keys

When standard input ends, the simulator goes on until it is stopped by a
signal. What the receiver sends while no program holds the pseudo-terminal
open is lost, as on a real port that is closed. Bytes the port sends (it
never should) are reported on standard error on quit.

What the receiver sends after power-up:
  - "!PAIS,BAUD,<rate>*hh" CR LF at 4800 baud, whatever its output rate;
  - then, at its output rate: "$GPRMC,000000,V,..." 150 ms after the baud
    line and every second after, and AIS position reports as !AIVDM lines
    heard at random (--ais-rate a second); a report that waits more than a
    second for the busy line is dropped (at 4800 baud many are, in a busy
    area; at 38400 baud all go out).

A running receiver (key r, or --running RATE) has been on long since: no
power-up line, "$GPRMC,hhmmss,A,..." lines of a GPS with a fix (moving time
and position) every second and the AIS reports, all at its output rate,
each line written when its last bit is on the wire. The bytes pass as sent
while the program reading the pseudo-terminal has set its line to that
rate; at any other rate they pass through the UART model below at the
reader's rate, as that port would read them.

With --traffic, what the running receiver hears is an installation on a
river instead of random reports: its ships, base station and aids to
navigation by their fixed MMSIs (ships 211, 244, 235 or 219 xxxxxx, the
base station 00211xxxx, the aids 99211xxxx), each alternating channels A
and B, and its GPS with a fix ($GPRMC status A, $GPGGA quality 1, 8
satellites, HDOP 0.9) once a second:
  - class A ships: position reports (types 1, 2, 3) every 3 s (over 14
    knots), 6 s (slower) or 10 s (moored; real ships: 3 minutes), static
    and voyage data (type 5, two lines, sequential ids 0-9) every 60 s
    (real: 6 minutes);
  - class B ships, one ship in four: position reports (type 18) every
    30 s, static data (type 24, parts A and B) every 60 s (real: 6 min);
  - one base station (type 4) every 10 s, three aids to navigation (type
    21) every 30 s (real: 3 minutes).
So a minute's listening hears every station. Ship i sails from sector
i mod 12 (30 degrees each, the first centred on north, the bearing within
10 degrees of the centre) at 1.5, 2, 2.5, 10 or 16 nm from the receiver's
GPS position, by i / 12: from 60 ships on, every sector has ships near
and far. Lines leave back to back at
the output rate, first come first served; a message that waits more than
a second for the line is dropped whole (the GPS never is).

The line and the reading UART, as modelled:
  - Line: idle high; each character is a low start bit, eight data bits,
    least significant first, and a high stop bit, each bit 1/rate long.
    Characters of a line follow back to back. Switched off, the line idles
    high, so a character cut short reads with its missing bits high.
  - Reader: a UART at 4800 baud sampling 16 times per bit. Hunting, it takes
    the first low sample as a start edge; a high level 8 samples later (the
    start bit's middle) is a false start. It samples each data bit and the
    stop bit in its middle and delivers the byte at the stop bit's middle.
  - A low stop bit is a framing error: the byte is delivered as read, with
    no mark, as a Linux port in raw mode without PARMRK or INPCK does. A
    break (all bits low) is delivered as 0, and the reader waits for the line
    to go high. After any other character it hunts from the next sample, so
    a low stop bit counts as the next start bit.
  - At 38400 baud one bit read at 4800 spans eight bits sent: what is read
    is garbage, with no RMC line and no baud line in it.

Options:
  --device PATH      write to this serial device (set to 4800 8N1) instead of
                     a new pseudo-terminal
  --link PATH        also make PATH a symbolic link to the pseudo-terminal
  --power-up RATE    power up at start as a RATE receiver (4800 or 38400)
  --running RATE     start as a running receiver whose output rate is RATE:
                     4800, 9600, 19200, 38400, 57600 or 115200 (with a
                     pseudo-terminal only)
  --on-time SEC      switch the receiver off SEC seconds after each power-up
                     (default: it stays on)
  --off-time SEC     off period of a power cycle (default 0.3)
  --ais-rate N       AIS reports heard per second (default 40, a busy port:
                     the 38400-baud line then carries about four times the
                     bytes the full 4800-baud line does)
  --seed N           random seed of the first power-up (default 1); each
                     power-up takes the next one; with --traffic, it also
                     picks the installation's ships and stations
  --lose-unread MS   for a pseudo-terminal that a program holds open all the
                     time, such as a virtual machine's serial device, which
                     keeps what its guest does not read: bytes it leaves
                     lying for MS milliseconds, and what it has not read
                     when it changes its line's rate, are lost, as a closed
                     or unread port loses them (a UART's FIFO is read within
                     a few ms; a USB adapter's buffer holds a few hundred
                     ms of a line). The simulator then holds the
                     pseudo-terminal open too.
  --stale-after-switch N  with --lose-unread: at each change of rate, the
                     last N bytes sent before it reach the port again after
                     the switch, as read at the old rate, as some USB
                     adapters' buffers hand them over
  --stop-on-quit PID on quit, send SIGTERM to process PID (the program reading
                     the line) and wait up to 10 s for it to end before the
                     line goes away
  --traffic          a running receiver (--running or keys r, l, h) hears
                     an installation (above), not --ais-rate's random
                     reports; a power-up still hears those
  --ships N          with --traffic: N ships about, 0 to 5000 (default 10;
                     at 4800 baud about 35 fill the line)
  --fault NAME       with --traffic: the installation has this fault;
                     repeat for several:
                       dead-antenna      no AIS at all; the GPS is fine
                       no-ships          the base station and aids only
                       no-gps-fix        $GPRMC status V, $GPGGA quality 0
                       bit-errors        one character in about 300 has a
                                         bit flipped (at most one a line):
                                         those lines fail their checksum
                       one-channel-deaf  only what comes on channel A
                       lost-bytes        every other two-part message loses
                                         its second line, or that line's
                                         second half, in turn
                       busy              as many ships as fill 95% of the
                                         line at its rate (not with --ships,
                                         dead-antenna or no-ships)
                       blocked-sector    towards 075 to 135 degrees no ship
                                         beyond 3 nm is heard (a mast in
                                         the way)
                       short-reach       no ship beyond 5 nm is heard, all
                                         round (a cable's loss)
                       wild-position     one class A ship sends one
                                         position 60 nm off, once, 15 s in
                       no-gps            no GPS sentence at all
                       stops-sending     not a byte after its first 12 s
                       unreadable-ais    AIS sentences without their
                                         fill-bits field, checksums good
                       noise             a byte of noise before every other
                                         line
                       long-range        AIS on channels C and D, not A, B
                       twice             every line twice
                       gps-in-vdo        no GPS sentence; its own position
                                         only in !AIVDO (as --own-ship)
                       gns-gll-gsa       GNS, GLL and GSA with a fix, no RMC
                                         or GGA
  --own-ship         with --traffic: also !AIVDO reports of the receiver's
                     own ship (MMSI 211045780) once a second; they come from
                     its transponder, so no fault of the antenna or of a
                     channel touches them
  --log FILE         append timed events to FILE, one a line:
                     "<ns on CLOCK_MONOTONIC> <event>", events power-up RATE,
                     power-off, baud-line-end and rmc-line-end (stamped
                     just before the write that carries the line's last byte)
  --help             show this text
)";

namespace {

// Takes the whole of text as one number between low and high, both included, or throws. What
// std::stod reads passes, so 1e3 counts as 1000 and 0x10 as 16, and callers that need a whole
// number cut the fraction off themselves.
double ParseNumber(const std::string& option, const std::string& text, double low, double high) {
  // How many characters stod used. For "5s" it is 1 against a length of 2, which is how trailing
  // text is caught below.
  std::size_t used = 0;
  double value = 0;
  try {
    value = std::stod(text, &used);
  } catch (const std::exception&) {
    // stod throws both where no number begins and where the number does not fit a double. Zero can
    // never equal the length of a text that has characters, so both cases fall into the one error
    // below.
    used = 0;
  }
  // An empty text needs its own test, since used and its length are then both 0. So does nan: it
  // compares false with either bound and would slip through the range test.
  if (used != text.size() || text.empty() || !std::isfinite(value) || value < low || value > high) {
    std::ostringstream message;
    message << option << " takes a number from " << low << " to " << high << ", not \"" << text << '"';
    throw std::invalid_argument(message.str());
  }
  return value;
}

// Compares text, not numbers, so 4800.0 or 04800 is refused.
int ParseRate(const std::string& option, const std::string& text) {
  if (text == "4800") return 4800;
  if (text == "38400") return 38400;
  throw std::invalid_argument(option + " takes 4800 or 38400, not \"" + text + "\"");
}

// The rates come from kRunningRates, but the message spells them out, as does the help text: a
// rate added to the table must be added in both places.
int ParseRunningRate(const std::string& option, const std::string& text) {
  for (const int rate : kRunningRates)
    if (text == std::to_string(rate)) return rate;
  throw std::invalid_argument(option + " takes 4800, 9600, 19200, 38400, 57600 or 115200, not \"" + text + "\"");
}

std::string FaultNames() {
  std::string names;
  for (const auto& f : kFaultNames) names += std::string(names.empty() ? "" : ", ") + f.name;
  return names;
}

// Rounds to the nearest millisecond rather than cutting off. 1.005 times 1000 is a little under
// 1005 in a double, and a plain cast would make it 1004. Anything under half a millisecond becomes
// 0.
std::chrono::milliseconds Seconds(double s) {
  return std::chrono::milliseconds(static_cast<long long>(std::llround(s * 1000)));
}

}  // namespace

// args holds the arguments alone: element 0 is already read as an option, so the program's name
// must not be in it. An option given twice takes its last value, except --fault, which adds to a
// list.
Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  bool traffic = false;
  // Tells an explicit --ships from the default number, which installation.ships alone cannot. The
  // checks after the loop refuse the option by its presence, whatever its value.
  bool shipsGiven = false;
  InstallationSettings installation;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Does not end the pass: the rest of the line is still parsed and checked, so --help beside a
    // wrong option throws instead of returning.
    if (a == "--help" || a == "-h") {
      o.help = true;
      continue;
    }
    if (a == "--traffic") {
      traffic = true;
      continue;
    }
    if (a == "--own-ship") {
      installation.ownShip = true;
      continue;
    }
    // The options without a value are dealt with above, so from here each needs one more argument.
    // At the end of the line a misspelt flag and an option that lacks its value look the same,
    // hence the double message.
    if (i + 1 >= args.size()) throw std::invalid_argument("unknown option or missing value: " + a);
    // Steps i past the value, so the loop goes on at the next option. The value is taken as it
    // stands, even when it begins with dashes: in "--link --traffic" the link is named --traffic
    // and traffic stays off.
    const std::string& v = args[++i];
    if (a == "--device") {
      o.device = v;
    } else if (a == "--link") {
      o.link = v;
    } else if (a == "--power-up") {
      o.powerUpRate = ParseRate(a, v);
    } else if (a == "--running") {
      o.runningRate = ParseRunningRate(a, v);
    } else if (a == "--on-time") {
      // The lower bound is one millisecond, so the rounding in Seconds never gives an on time of
      // 0.
      o.power.onTime = Seconds(ParseNumber(a, v, 0.001, 86400));
    } else if (a == "--off-time") {
      // 0 is allowed here: the receiver then comes back on as soon as the last bytes of the
      // earlier power-up have been played out.
      o.power.offTime = Seconds(ParseNumber(a, v, 0, 3600));
    } else if (a == "--ais-rate") {
      o.power.aisPerSecond = ParseNumber(a, v, 0, 1000);
    } else if (a == "--seed") {
      // The upper bound is the largest 32-bit value, which a double holds exactly, so the cast
      // cannot overflow. A fraction is dropped: 1.9 gives seed 1.
      o.power.firstSeed = static_cast<std::uint32_t>(ParseNumber(a, v, 0, 4294967295.0));
    } else if (a == "--stop-on-quit") {
      // Starts at 1 because kill would take 0 or a negative number as a process group, and 0 is
      // the field's value when the option is absent.
      o.stopOnQuit = static_cast<int>(ParseNumber(a, v, 1, 4194304));
    } else if (a == "--lose-unread") {
      o.loseUnread = std::chrono::milliseconds(static_cast<long>(ParseNumber(a, v, 1, 10000)));
    } else if (a == "--stale-after-switch") {
      // At least 1, which leaves 0 to mean that the option was not given.
      o.staleAfterSwitch = static_cast<std::size_t>(ParseNumber(a, v, 1, 65536));
    } else if (a == "--ships") {
      installation.ships = static_cast<int>(ParseNumber(a, v, 0, kMostShips));
      shipsGiven = true;
    } else if (a == "--fault") {
      const std::optional<Fault> fault = FaultNamed(v);
      if (!fault) throw std::invalid_argument("--fault takes " + FaultNames() + ", not \"" + v + '"');
      installation.faults.push_back(*fault);
    } else if (a == "--log") {
      o.logPath = v;
    } else {
      throw std::invalid_argument("unknown option: " + a);
    }
  }
  // From here the whole line has been read, so a pair is caught in either order. The link points
  // to the pseudo-terminal, and with --device none is made.
  if (!o.device.empty() && !o.link.empty()) throw std::invalid_argument("--link goes with a pseudo-terminal, not --device");
  // A device's reader sets its rate where the simulator cannot see it.
  if (!o.device.empty() && o.runningRate) throw std::invalid_argument("--running goes with a pseudo-terminal, not --device");
  if (o.staleAfterSwitch != 0 && !o.loseUnread) throw std::invalid_argument("--stale-after-switch goes with --lose-unread");
  if (!o.device.empty() && o.loseUnread) throw std::invalid_argument("--lose-unread goes with a pseudo-terminal, not --device");
  if (o.powerUpRate && o.runningRate) throw std::invalid_argument("--power-up and --running exclude each other");
  // Without --traffic the gathered settings would be dropped unseen, so asking for any of them is
  // an error rather than a silent loss.
  if (!traffic && (shipsGiven || installation.ownShip || !installation.faults.empty()))
    throw std::invalid_argument("--ships, --fault and --own-ship go with --traffic");
  if (shipsGiven && installation.Has(Fault::busy))
    throw std::invalid_argument("--ships and --fault busy exclude each other: busy picks the ships");
  // Without --traffic o.installation stays empty, even though the local settings hold defaults.
  // The check gets the finished settings, after every --ships and --fault. --running is not asked
  // for, as the keys r, l and h can start a running receiver later.
  if (traffic) {
    CheckInstallation(installation);
    o.installation = installation;
  }
  return o;
}

}  // namespace sim
