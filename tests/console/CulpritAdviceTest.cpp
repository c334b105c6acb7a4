// What the programs say when a program known to take serial ports holds one,
// or when an adapter plugged in has no driver: the window's line on standard
// error, which the console check's busy message shares.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CulpritAdvice.h"
#include "app/OpenFailureNote.h"
#include "port/SerialException.h"

namespace {

TEST(CulpritAdvice, KnownHoldersGetOneLineOfAdviceAfterTheReason) {
  struct TCase {
    const char* holder;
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
    ASSERT_EQ(note.substr(0, first.size()), first);
    const std::string advice = note.substr(first.size());
    EXPECT_NE(advice.find(c.advice), std::string::npos) << advice;
    EXPECT_EQ(advice.find('\n'), std::string::npos) << "one line of advice";
  }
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
  const std::string braille = *HolderAdvice("brltty");
  EXPECT_EQ(note, "a USB serial adapter 1a86:7523 is plugged in but no driver holds it: " + braille +
                      "\na USB serial adapter 0403:6001 is plugged in but no driver holds it: " + braille);
}

}  // namespace
