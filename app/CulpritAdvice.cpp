/*
 * Looks a process name up in one constant table and joins the fields of its entry into a sentence
 * of advice. HolderAdvice and RunningCulpritAdvice share that lookup; the second also weighs the
 * entry's whenRunning against the device before it speaks. DriverlessAdapterNote borrows the
 * brltty entry, so its remedy is worded in one place.
 */
#include "app/CulpritAdvice.h"

#include <algorithm>
#include <initializer_list>

namespace {

struct TCulprit {
  // Views an array made by the braces in kCulprits, which lasts as long as that table does. A copy
  // of an entry shares the array and does not own it.
  std::initializer_list<std::string_view> names;
  const char* who;
  const char* does;  // what it does to ports, after "<who> "
  const char* remedy;
  // Whether running at all is a clue to a port held by a process this user
  // cannot see, and whether only for ports other than built-in UARTs (ttyS,
  // ttyAMA), which it never takes.
  enum { kNever, kNotBuiltIn, kAnyPort } whenRunning;
};

const char* const kBrailleRemedy =
    "if no braille display is used, run sudo apt remove brltty (or sudo systemctl mask brltty-udev.service "
    "brltty.service) and plug the adapter in again";

// What ModemManager's default filter on Debian 12 and 13 lets it probe.
const TCulprit kCulprits[] = {
    {{"ModemManager"},
     "ModemManager",
     "probes new serial ports",
     "on Debian 12 and 13 only those that look like modems (a ttyACM port that offers modem commands on a device "
     "with more ports, or a modem maker's USB device; not plain USB serial adapters or built-in UARTs): keep it "
     "off the receiver with a udev rule setting ENV{ID_MM_DEVICE_IGNORE}=\"1\", or, if no modem is used, run "
     "sudo systemctl disable --now ModemManager",
     TCulprit::kNotBuiltIn},
    {{"brltty"}, "brltty, the braille display service,", "takes USB serial adapters", kBrailleRemedy,
     TCulprit::kNotBuiltIn},
    {{"gpsd"},
     "gpsd",
     "reads the port",
     "run sudo systemctl stop gpsd.socket gpsd.service while checking, or point gpsd at the receiver's rate instead",
     TCulprit::kNotBuiltIn},
    {{"agetty", "getty"},
     "a login prompt (getty)",
     "runs on the port as the serial console",
     "switch it off; on a Raspberry Pi run sudo raspi-config, Interface Options, Serial Port: login shell No, "
     "serial port hardware Yes",
     TCulprit::kNever},
    {{"opencpn", "signalk-server", "kplex", "pypilot"},
     "a chart plotter or boat data server",
     "reads the port",
     "close it, or stop it while checking",
     TCulprit::kAnyPort},
};

// Exact and case-sensitive. Linux cuts a comm name to 15 characters, so a longer program name must
// be entered cut ("signalk-server" has 14 and fits). The pointer leads into the table and stays
// valid.
const TCulprit* CulpritNamed(std::string_view processName) {
  for (const TCulprit& culprit : kCulprits)
    if (std::find(culprit.names.begin(), culprit.names.end(), processName) != culprit.names.end()) return &culprit;
  return nullptr;
}

// Expects the bare name: "ttyS0" and "ttyAMA0" match, while "ttyUSB0", "ttyACM0" and "/dev/ttyS0"
// do not.
bool IsBuiltInUart(std::string_view deviceName) {
  return deviceName.starts_with("ttyS") || deviceName.starts_with("ttyAMA");
}

}  // namespace

std::optional<std::string> HolderAdvice(std::string_view processName) {
  const TCulprit* culprit = CulpritNamed(processName);
  if (culprit == nullptr) return std::nullopt;
  return std::string(culprit->who) + " " + culprit->does + ": " + culprit->remedy;
}

std::optional<std::string> RunningCulpritAdvice(std::string_view processName, std::string_view deviceName) {
  const TCulprit* culprit = CulpritNamed(processName);
  if (culprit == nullptr || culprit->whenRunning == TCulprit::kNever) return std::nullopt;
  // A running brltty is thus no clue for ttyS0 but is one for ttyUSB0; opencpn, marked kAnyPort,
  // is one for both.
  if (culprit->whenRunning == TCulprit::kNotBuiltIn && IsBuiltInUart(deviceName)) return std::nullopt;
  return std::string(culprit->who) + " is running here and " + culprit->does + ": " + culprit->remedy;
}

std::string DriverlessAdapterNote(const std::vector<std::string>& adapters) {
  std::string note;
  // The dereference below relies on kCulprits keeping an entry named "brltty". The newline goes
  // before each line but the first, so none trails.
  for (const std::string& id : adapters)
    note += (note.empty() ? "" : "\n") + ("a USB serial adapter " + id + " is plugged in but no driver holds it: ") +
            *HolderAdvice("brltty");
  return note;
}
