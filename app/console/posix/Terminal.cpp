#include "app/console/Terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace console {

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

int TerminalColumns(std::FILE* stream) {
  winsize size{};
  if (ioctl(fileno(stream), TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

void EraseRowsAbove(std::ostream& out, std::FILE*, int rows) {
  out << '\r';
  if (rows > 0) out << "\033[" << rows << 'A';
  out << "\033[J";
}

}  // namespace console
