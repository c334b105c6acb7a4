/*
 * Parses COM names typed on the command line and prints the ports found for --list. The highest
 * COM number PlatformWords gives is the limit for both the parser and the port search, so the two
 * agree on the range.
 */
#include "app/console/CheckPort.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <stdexcept>

#include "app/report/JsonText.h"
#include "app/console/PlatformWords.h"
#include "app/console/PortRemark.h"

namespace console {

std::optional<std::uint16_t> ComNumberOf(const std::string& text) {
  if (text.size() < 4) return std::nullopt;
  for (std::size_t i = 0; i < 3; ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != "COM"[i]) return std::nullopt;
  unsigned long number = 0;
  for (std::size_t i = 3; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    // Capped at every digit, so a long run of digits cannot wrap round into a valid number:
    // COM99999999999999999999 stays at 100000, above any 16-bit limit, and is refused below.
    number = std::min(number * 10 + static_cast<unsigned long>(text[i] - '0'), 100000ul);
  }
  const std::uint16_t last = PlatformWords().lastComNumber;
  if (number < 1 || number > last)
    throw std::invalid_argument("the ports are COM1 to COM" + std::to_string(last) + ", not " + text);
  return static_cast<std::uint16_t>(number);
}

std::vector<listening::TCheckPort> FoundPorts() { return listening::FoundPorts(PlatformWords().lastComNumber); }

void WritePortList(std::ostream& out, const std::vector<listening::TCheckPort>& ports, bool json) {
  // As text the name fills six columns: COM1 gets two spaces after it, COM10 one, and a longer
  // name still one.
  for (const listening::TCheckPort& p : ports) {
    const std::string remark = PortRemark(p.device);
    if (json)
      out << "{\"port\": " << report::JsonString(p.name) << ", \"device\": " << report::JsonString(p.device)
          << (remark.empty() ? "" : ", \"remark\": " + report::JsonString(remark)) << "}\n";
    else
      out << p.name << std::string(p.name.size() < 6 ? 6 - p.name.size() : 1, ' ') << p.device
          << (remark.empty() ? "" : "  (" + remark + ")") << '\n';
  }
  out.flush();
}

}  // namespace console
