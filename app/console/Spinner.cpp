#include "app/console/Spinner.h"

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
  terminal_ << "\r\033[K" << std::flush;
  drawn_ = false;
}

void TSpinner::Draw() {
  frame_ = (frame_ + 1) % (sizeof kFrames - 1);
  terminal_ << "\r\033[K" << kFrames[frame_] << ' ' << text_ << std::flush;
  drawn_ = true;
  timer_.Start(kFrameInterval);
}

}  // namespace console
