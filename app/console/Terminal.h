#pragma once
// Whether a standard stream shows on a terminal: the spinner draws on one
// only, never into a file or a pipe. And what a block of lines drawn again
// in place (ScreenRegion.h) asks of the terminal.
#include <cstdio>
#include <ostream>

namespace console {

bool IsTerminal(std::FILE* stream);

// Whether text written to stream shows block characters (U+2581..U+2588)
// as such: a UTF-8 locale on POSIX, a console set to UTF-8 on Windows.
bool ShowsBlockCharacters(std::FILE* stream);

// The width in columns of the terminal stream shows on; 80 when unknown.
int TerminalColumns(std::FILE* stream);

// Moves the cursor of the terminal that out writes to (stream) to the start
// of the line rows lines above its own, and erases from there down.
void EraseRowsAbove(std::ostream& out, std::FILE* stream, int rows);

}  // namespace console
