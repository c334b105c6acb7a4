#pragma once
// The port a receiver is listened on, and the ports there are.
#include <cstdint>
#include <string>
#include <vector>

namespace listening {

struct TCheckPort {
  std::uint16_t comNumber;
  std::string name;    // as the user knows it: "COM3", or the path given
  std::string device;  // the device that opens
};

// "COM7 (/dev/ttyUSB1)", or the name alone when it is the device.
std::string Named(const TCheckPort& port);

// The ports from COM1 to COM<last> whose device is there, in order.
std::vector<TCheckPort> FoundPorts(std::uint16_t last);

// "4800, 38400"
std::string RateList(const std::vector<int>& rates);

}  // namespace listening
