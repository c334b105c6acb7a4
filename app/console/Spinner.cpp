#include "app/console/Spinner.h"

#include <cstdio>

#include "app/console/Terminal.h"

namespace console {

namespace {

constexpr std::chrono::milliseconds kFrameInterval{125};
constexpr const char kFrames[] = "|/-\\";

}  // namespace

TSpinner::TSpinner(TConsoleLoop& loop, std::ostream& terminal, bool on)
    : terminal_(terminal), on_(on), timer_(loop, [this] { Draw(); }) {}

void TSpinner::Show(std::string text) {
  if (!on_) return;
  text_ = std::move(text);
  Draw();
}

void TSpinner::Stop() {
  timer_.Stop();
  Clear();
}

void TSpinner::Clear() {
  if (!drawn_) return;
  EraseLine();
  drawn_ = false;
}

void TSpinner::Draw() {
  frame_ = (frame_ + 1) % (sizeof kFrames - 1);
  EraseLine();
  terminal_ << kFrames[frame_] << ' ' << text_ << std::flush;
  drawn_ = true;
  timer_.Start(kFrameInterval);
}

// By the terminal's own means: consoles before Windows 10 show escape
// sequences as text. The spinner is only ever on for standard error.
void TSpinner::EraseLine() {
  EraseRowsAbove(terminal_, stderr, 0);
  terminal_ << std::flush;
}

}  // namespace console
