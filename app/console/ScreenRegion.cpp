/*
 * Redraws a block of text in place by doing the wrapping itself, so that each '\n' written stands
 * for one row of the terminal. Draw wraps to the present width, erases the rows counted last time,
 * writes the new text and counts its rows for the next call.
 */
#include "app/console/ScreenRegion.h"

#include <algorithm>

#include "app/console/Terminal.h"

namespace console {

namespace {

// Characters as a terminal shows them: UTF-8 continuation bytes take no
// column.
std::size_t Columns(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void WrapLine(const std::string& line, std::size_t width, std::string& out) {
  // For a line of spaces alone find_first_not_of gives npos, and min brings it down to the line's
  // size.
  const std::size_t indent = std::min(line.find_first_not_of(' '), line.size()) + 2;
  std::string rest = line;
  std::string lead;
  while (Columns(lead + rest) > width && width > indent + 1) {
    // The last space that leaves the piece within the width; none: cut.
    const std::size_t room = width - lead.size();
    std::size_t cut = rest.rfind(' ', room);
    // With width 10, "abc defghij kl" is cut at the space at 3, then "defghij kl" after its lead
    // of two at 7, giving "abc", "  defghij" and "  kl". A space within the line's own indent does
    // not count, as the piece before it would be blank.
    if (cut == std::string::npos || cut <= rest.find_first_not_of(' ')) cut = room;
    out += lead + rest.substr(0, cut) + '\n';
    rest = rest.substr(std::min(rest.find_first_not_of(' ', cut), rest.size()));
    lead.assign(indent, ' ');
  }
  out += lead + rest + '\n';
}

}  // namespace

std::string WrapToColumns(const std::string& text, int columns) {
  // At least 2 columns, so that the width is never below 1 and the subtraction cannot wrap round.
  const std::size_t width = static_cast<std::size_t>(std::max(columns, 2) - 1);
  std::string wrapped;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    WrapLine(text.substr(from, end - from), width, wrapped);
    from = end + 1;
  }
  return wrapped;
}

void TScreenRegion::Draw(const std::string& text) {
  const std::string wrapped = WrapToColumns(text, TerminalColumns(stream_));
  EraseRowsAbove(out_, stream_, rows_);
  out_ << wrapped << std::flush;
  rows_ = static_cast<int>(std::count(wrapped.begin(), wrapped.end(), '\n'));
}

}  // namespace console
