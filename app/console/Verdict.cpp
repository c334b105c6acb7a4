#include "app/console/Verdict.h"

#include "app/check/BaudCheck.h"
#include "app/report/JsonText.h"

namespace console {

// Writes the verdict as text, or as a JSON object that names the port whatever namePort says. Each
// ends in std::endl, so a program reading a pipe gets the line at once. An absent time is written
// as null, which keeps the key in place.
void WriteVerdict(std::ostream& out, const TVerdict& verdict, bool json, bool namePort) {
  if (!json) {
    if (namePort) out << verdict.port << ": ";
    out << (verdict.baud == 4800 ? check::kVerdict4800 : check::kVerdict38400) << std::endl;
    return;
  }
  out << "{\"port\": " << report::JsonString(verdict.port) << ", \"device\": " << report::JsonString(verdict.device)
      << ", \"baud\": " << verdict.baud << ", \"ms_from_baud_line\": ";
  if (verdict.msFromBaudLine)
    out << *verdict.msFromBaudLine;
  else
    out << "null";
  out << '}' << std::endl;
}

}  // namespace console
