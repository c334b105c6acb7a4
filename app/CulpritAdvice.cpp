#include "app/CulpritAdvice.h"

#include <algorithm>
#include <initializer_list>

namespace {

struct TCulprit {
  std::initializer_list<std::string_view> names;
  const char* advice;
};

const char* const kBrailleAdvice =
    "brltty, the braille display service, takes USB serial adapters: if no braille display is used, run "
    "sudo apt remove brltty (or sudo systemctl mask brltty-udev.service brltty.service) and plug the adapter "
    "in again";

const TCulprit kCulprits[] = {
    {{"ModemManager"},
     "ModemManager probes new serial ports: keep it off the adapter with a udev rule setting "
     "ENV{ID_MM_DEVICE_IGNORE}=\"1\", or, if no modem is used, run sudo systemctl disable --now ModemManager"},
    {{"brltty"}, kBrailleAdvice},
    {{"gpsd"},
     "gpsd reads the port: run sudo systemctl stop gpsd.socket gpsd.service while checking, or point gpsd at "
     "the receiver's rate instead"},
    {{"agetty", "getty"},
     "a login prompt (getty) runs on the port as the serial console: switch it off; on a Raspberry Pi run "
     "sudo raspi-config, Interface Options, Serial Port: login shell No, serial port hardware Yes"},
    {{"opencpn", "signalk-server", "kplex", "pypilot"},
     "a chart plotter or boat data server reads the port: close it, or stop it while checking"},
};

}  // namespace

std::optional<std::string> HolderAdvice(std::string_view processName) {
  for (const TCulprit& culprit : kCulprits)
    if (std::find(culprit.names.begin(), culprit.names.end(), processName) != culprit.names.end())
      return culprit.advice;
  return std::nullopt;
}

std::string DriverlessAdapterNote(const std::vector<std::string>& adapters) {
  std::string note;
  for (const std::string& id : adapters)
    note += (note.empty() ? "" : "\n") + ("a USB serial adapter " + id + " is plugged in but no driver holds it: ") +
            kBrailleAdvice;
  return note;
}
