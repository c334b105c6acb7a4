#pragma once
// The UART model at any rate: what a port reading at one rate makes of
// characters sent back to back at another. The line idles high before and
// after them, and the reader starts hunting.
#include <cstdint>
#include <string_view>
#include <vector>

namespace sim {

std::vector<std::uint8_t> ReadAtRate(std::string_view sent, int sentRate, int readRate);

}  // namespace sim
