/*
 * Answers questions about the terminal through isatty, the locale variables and an ioctl, and
 * moves its cursor with escape sequences.
 */
#include "app/console/Terminal.h"

#include <cstdlib>
#include <string_view>

#include <sys/ioctl.h>
#include <unistd.h>

namespace console {

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

bool ShowsBlockCharacters(std::FILE*) {
  // The locale's character set, as the C library picks it: the first of
  // these that is set.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset. The first one with a value decides alone: LC_ALL=C gives
    // false even with LANG=en_US.UTF-8.
    if (!value || !*value) continue;
    const std::string_view locale = value;
    return locale.find("UTF-8") != std::string_view::npos || locale.find("utf8") != std::string_view::npos ||
           locale.find("UTF8") != std::string_view::npos || locale.find("utf-8") != std::string_view::npos;
  }
  return false;
}

int TerminalColumns(std::FILE* stream) {
  winsize size{};
  if (ioctl(fileno(stream), TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

void EraseRowsAbove(std::ostream& out, std::FILE*, int rows) {
  out << '\r';
  // Left out for 0, which terminals take as 1 and would go up a row.
  if (rows > 0) out << "\033[" << rows << 'A';
  out << "\033[J";
}

}  // namespace console
