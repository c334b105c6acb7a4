// What the programs say when a program known to take serial ports holds one,
// or when an adapter plugged in has no driver: the window's line on standard
// error, which the console check's busy message shares.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CulpritAdvice.h"
#include "app/OpenFailureNote.h"
#include "app/UnseenHolder.h"
#include "port/SerialException.h"

namespace {

// The reason and the holder's name go into the exception separately, and OpenFailureNote must
// build both its lines from them. The note has to begin with the reason line exactly; whatever
// follows is taken as the advice.
TEST(CulpritAdvice, KnownHoldersGetOneLineOfAdviceAfterTheReason) {
  struct TCase {
    const char* holder;
    // Each row looks for one fragment only, so a holder whose advice has several parts, such as
    // ModemManager, takes several rows.
    const char* advice;  // a part of the line
  };
  const TCase cases[] = {
      {"ModemManager", "ENV{ID_MM_DEVICE_IGNORE}=\"1\""},
      {"ModemManager", "sudo systemctl disable --now ModemManager"},
      {"brltty", "sudo apt remove brltty"},
      {"brltty", "sudo systemctl mask brltty-udev.service brltty.service"},
      {"gpsd", "sudo systemctl stop gpsd.socket gpsd.service"},
      {"agetty", "sudo raspi-config"},
      {"getty", "serial console"},
      {"opencpn", "close it, or stop it while checking"},
      {"signalk-server", "close it, or stop it while checking"},
      {"kplex", "close it, or stop it while checking"},
      {"pypilot", "close it, or stop it while checking"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.holder);
    const std::string reason = "/dev/ttyUSB0: held by process 4242 (" + std::string(c.holder) + ")";
    const std::string note = OpenFailureNote(3, std::make_exception_ptr(port::EAlreadyOpen(reason, c.holder)));
    const std::string first = "Tarnel_DozeDodur: cannot open COM3: " + reason + "\n";
    // This must stop the test on failure: the substr below throws if the note is shorter than the
    // reason line.
    ASSERT_EQ(note.substr(0, first.size()), first);
    const std::string advice = note.substr(first.size());
    EXPECT_NE(advice.find(c.advice), std::string::npos) << advice;
    // A newline at the end counts as a failure too, so the note ends with the last word of the
    // advice.
    EXPECT_EQ(advice.find('\n'), std::string::npos) << "one line of advice";
  }
  // Names match whole and with their case: "modemmanager" and "gpsd2" get no advice though they
  // resemble known holders. The note is then the reason alone, without the newline that would
  // separate it from advice.
  for (const char* other : {"sleep", "modemmanager", "", "gpsd2"}) {
    const std::string reason = "/dev/ttyUSB0: held by process 4242";
    EXPECT_EQ(OpenFailureNote(3, std::make_exception_ptr(port::EAlreadyOpen(reason, other))),
              "Tarnel_DozeDodur: cannot open COM3: " + reason)
        << other;
  }
}

TEST(CulpritAdvice, EachDriverlessAdapterIsNamedWithTheAdvice) {
  EXPECT_EQ(DriverlessAdapterNote(std::vector<std::string>{}), "");
  const std::string note = DriverlessAdapterNote({"1a86:7523", "0403:6001"});
  // Taken from HolderAdvice rather than spelled out, so this test checks that both notes share one
  // wording and leaves the wording itself to the test above.
  const std::string braille = *HolderAdvice("brltty");
  EXPECT_EQ(note, "a USB serial adapter 1a86:7523 is plugged in but no driver holds it: " + braille +
                      "\na USB serial adapter 0403:6001 is plugged in but no driver holds it: " + braille);
}

// A user who is not root sees no other user's open files: what every user
// may read points to the holder, and only what points to this device.
TEST(CulpritAdvice, HolderThisUserCannotSee) {
  // Getty gives the port as plain "ttyS0" while gpsd below gives "/dev/ttyUSB0"; either form must
  // count as naming the port.
  const TSeenProcess getty{
      812, "agetty", {"/sbin/agetty", "-o", "-p -- \\u", "--keep-baud", "115200", "ttyS0", "vt220"}};
  const TSeenProcess gpsd{901, "gpsd", {"/usr/sbin/gpsd", "-F", "/run/gpsd.sock", "/dev/ttyUSB0"}};
  const TSeenProcess modems{640, "ModemManager", {"/usr/sbin/ModemManager"}};
  const TSeenProcess braille{641, "brltty", {"/sbin/brltty", "-P", "/run/brltty.pid"}};
  const TSeenProcess plotter{777, "opencpn", {"opencpn"}};
  const TSeenProcess shell{99, "bash", {"bash"}};
  struct TCase {
    const char* what;
    std::string device;
    // With true, a known program that merely runs is a clue; with false, only a command line or
    // the kernel's console that names the port is.
    bool busy;
    // The processes come first, then the names of the kernel's consoles.
    TSeenSystem seen;
    std::vector<std::string> lines;  // each a beginning of a line, in order
  };
  const std::string unseen = "held by a process this user cannot see; ";
  // A command line that names the port outranks programs that merely run: in the gpsd row
  // ModemManager runs too and the port is busy, yet one line is expected. Two ModemManager
  // processes likewise give one line, not two.
  const TCase cases[] = {
      {"a getty naming the port", "ttyS0", false, {{shell, getty, modems}, {}},
       {unseen + "process 812 (agetty) names ttyS0 on its command line: a login prompt (getty) runs on the port"}},
      {"gpsd started on the port", "ttyUSB0", true, {{gpsd, modems}, {}},
       {unseen + "process 901 (gpsd) names ttyUSB0 on its command line: gpsd reads the port"}},
      {"the kernel's serial console", "ttyS0", false, {{shell}, {"tty0", "ttyS0"}},
       {unseen + "the kernel's serial console is on ttyS0: a login prompt (getty) runs on the port"}},
      {"ModemManager runs, a USB port busy", "ttyACM0", true, {{shell, modems, modems}, {}},
       {unseen + "ModemManager is running here and probes new serial ports: on Debian 12 and 13 only"}},
      {"known programs that run, a USB adapter busy", "ttyUSB1", true, {{braille, gpsd, plotter}, {"ttyS0"}},
       {unseen + "brltty, the braille display service, is running here and takes USB serial adapters",
        unseen + "gpsd is running here and reads the port",
        unseen + "a chart plotter or boat data server is running here and reads the port"}},
      {"a built-in UART: neither ModemManager nor brltty takes it", "ttyAMA0", true, {{modems, braille, plotter}, {}},
       {unseen + "a chart plotter or boat data server is running here"}},
      {"running alone is no clue to a permission refused", "ttyUSB1", false, {{modems, plotter}, {}}, {}},
      {"gpsd on another port", "ttyUSB1", false, {{gpsd}, {"ttyS0"}}, {}},
      {"a bare number names no pseudo-terminal", "0", false, {{{5, "sleep", {"sleep", "0"}}}, {}}, {}},
      {"nothing known runs", "ttyACM0", true, {{shell}, {}}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string clues = UnseenHolderClues("/dev/" + c.device, c.device, c.busy, c.seen);
    std::vector<std::string> lines;
    // Splits at newlines: "a\nb" gives "a", moves start to 2, gives "b" and ends. Empty clues give
    // no lines, which the rows without expected lines rely on.
    for (std::size_t start = 0; start < clues.size();) {
      const std::size_t end = clues.find('\n', start);
      lines.push_back(clues.substr(start, end == std::string::npos ? std::string::npos : end - start));
      start = end == std::string::npos ? clues.size() : end + 1;
    }
    // Equal sizes keep the index below within both lists, so a mismatch must end the test here.
    ASSERT_EQ(lines.size(), c.lines.size()) << clues;
    // Only the beginning is compared, so advice may follow it; a line shorter than expected still
    // fails.
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].substr(0, c.lines[i].size()), c.lines[i]);
  }
}

}  // namespace
