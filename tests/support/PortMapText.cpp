/*
 * Joins port numbers and paths into one text, with commas only between entries, so no entries give
 * an empty string.
 */
#include "tests/support/Pty.h"

namespace testsupport {

std::string PortMapText(const std::vector<std::pair<std::uint16_t, std::string>>& entries) {
  std::string text;
  for (const auto& [number, path] : entries) {
    if (!text.empty()) text += ',';
    text += "COM" + std::to_string(number) + "=" + path;
  }
  return text;
}

}  // namespace testsupport
