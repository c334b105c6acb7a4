#pragma once
// A block of lines on a terminal, drawn again in place: each drawing
// replaces the last one, without scrolling, on POSIX terminals and the
// Windows console alike. Lines wider than the terminal are wrapped here, at
// spaces, so that the rows to go back over are known.
#include <cstdio>
#include <ostream>
#include <string>

namespace console {

// text's lines, each ending in '\n', wrapped to fit in columns - 1 (a line
// that fills the last column moves some terminals' cursor down a row);
// continued lines are indented two more than their first.
std::string WrapToColumns(const std::string& text, int columns);

class TScreenRegion {
public:
  // out writes to stream, a terminal.
  TScreenRegion(std::ostream& out, std::FILE* stream) : out_(out), stream_(stream) {}

  // Replaces what the last Draw drew with text (lines ending in '\n').
  void Draw(const std::string& text);

private:
  std::ostream& out_;
  std::FILE* stream_;
  int rows_ = 0;  // of the last drawing, its cursor on the row below
};

}  // namespace console
