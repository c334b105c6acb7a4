/*
 * Writes a proven rate as one flushed line, either a JSON object for scripts or text for a reader.
 */
#include "app/console/LiveVerdict.h"

#include <set>
#include <string>

#include "app/report/JsonText.h"

namespace console {

void WriteLiveVerdict(std::ostream& out, const listening::TCheckPort& port, const listening::TLiveResult& result, bool json) {
  if (json) {
    // Without the lead character: "$GPRMC" and "!GPRMC" are one type.
    std::set<std::string> addresses;
    // The set merges and sorts what is left: "$GPRMC", "!GPRMC" and "!AIVDM" give AIVDM, GPRMC.
    // Each type needs at least its lead character, as substr(1) throws on an empty string.
    for (const std::string& type : result.types) addresses.insert(type.substr(1));
    out << "{\"port\": " << report::JsonString(port.name) << ", \"device\": " << report::JsonString(port.device)
        << ", \"baud\": " << result.baud << ", \"sentences\": " << result.sentences << ", \"types\": [";
    // Empty before the first item only, so no comma leads the list and no types give [].
    const char* separator = "";
    for (const std::string& address : addresses) {
      out << separator << report::JsonString(address);
      separator = ", ";
    }
    out << "], \"ms\": " << result.ms << '}' << std::endl;
    return;
  }
  out << port.name;
  // A port named by its device path is shown once.
  if (port.device != port.name) out << " (" << port.device << ")";
  out << ": NMEA at " << result.baud << " baud (";
  const char* separator = "";
  for (const std::string& type : result.types) {
    out << separator << type;
    separator = ", ";
  }
  out << "; " << result.sentences << " sentences)" << std::endl;
}

}  // namespace console
