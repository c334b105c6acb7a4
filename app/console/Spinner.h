#pragma once
// A turning bar and a short text on one line of the terminal that standard
// error shows on, redrawn by a timer of the loop while the check waits. Off,
// it writes nothing at all.
#include <ostream>
#include <string>

#include "app/console/ConsoleLoop.h"

namespace console {

class TSpinner {
public:
  TSpinner(TConsoleLoop& loop, std::ostream& terminal, bool on);

  // Shows text beside the bar, from now on.
  void Show(std::string text);
  // Erases the line, so that other output starts on a clean one; the next
  // frame draws it again.
  void Clear();
  // Erases the line and draws no more until the next Show.
  void Stop();

private:
  void Draw();
  void EraseLine();

  std::ostream& terminal_;
  bool on_;
  std::string text_;
  unsigned frame_ = 0;
  bool drawn_ = false;
  TLoopTimer timer_;
};

}  // namespace console
