/*
 * Finds the COM ports that exist and turns ports and rates into text, keeping no state between
 * calls.
 */
#include "app/listening/CheckPort.h"

#include "port/ComPort.h"

namespace listening {

std::string Named(const TCheckPort& port) {
  return port.device == port.name ? port.name : port.name + " (" + port.device + ")";
}

std::vector<TCheckPort> FoundPorts(std::uint16_t last) {
  std::vector<TCheckPort> ports;
  for (std::uint16_t n = 1; n <= last; ++n)
    if (port::PortExists(n)) ports.push_back({n, port::PortDisplayName(n), port::PortDeviceName(n)});
  return ports;
}

std::string RateList(const std::vector<int>& rates) {
  std::string text;
  // text is empty only before the first rate, so no comma leads the list.
  for (const int rate : rates) text += (text.empty() ? "" : ", ") + std::to_string(rate);
  return text;
}

}  // namespace listening
