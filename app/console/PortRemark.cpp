/*
 * Follows a device path's links to the real node and returns a remark when that node's file name
 * is ttyAMA10.
 */
#include "app/console/PortRemark.h"

#include <filesystem>

namespace console {

std::string PortRemark(const std::string& devicePath) {
  std::error_code error;
  const std::filesystem::path node = std::filesystem::canonical(devicePath, error);
  // A path that cannot be resolved, such as a missing one, is judged by its own name.
  const std::filesystem::path shown = error ? std::filesystem::path(devicePath) : node;
  if (shown.filename() != "ttyAMA10") return {};
  return "the Raspberry Pi 5's debug connector, not the UART on header pins 8 and 10";
}

}  // namespace console
