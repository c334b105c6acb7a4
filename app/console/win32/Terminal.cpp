#include "app/console/Terminal.h"

#include <io.h>
#include <windows.h>

namespace console {

namespace {

// The console's own calls, not escape sequences: consoles before Windows 10
// show those as text.
HANDLE ConsoleOf(std::FILE* stream) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))); }

}  // namespace

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

bool ShowsBlockCharacters(std::FILE* stream) {
  // The console's own code page (437, 850, ...) has no such characters, and
  // a file or pipe is read in any.
  return IsTerminal(stream) && GetConsoleOutputCP() == CP_UTF8;
}

int TerminalColumns(std::FILE* stream) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(ConsoleOf(stream), &info) || info.dwSize.X <= 0) return 80;
  return info.dwSize.X;
}

void EraseRowsAbove(std::ostream& out, std::FILE* stream, int rows) {
  out.flush();
  std::fflush(stream);
  const HANDLE console = ConsoleOf(stream);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(console, &info)) return;
  const SHORT top = static_cast<SHORT>(info.dwCursorPosition.Y > rows ? info.dwCursorPosition.Y - rows : 0);
  const COORD start{0, top};
  const DWORD cells = static_cast<DWORD>(info.dwCursorPosition.Y - top + 1) * static_cast<DWORD>(info.dwSize.X);
  DWORD written = 0;
  FillConsoleOutputCharacterA(console, ' ', cells, start, &written);
  FillConsoleOutputAttribute(console, info.wAttributes, cells, start, &written);
  SetConsoleCursorPosition(console, start);
}

}  // namespace console
