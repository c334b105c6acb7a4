#pragma once
// Drives the window as a user would, from a script on its own thread while
// the test's main thread runs Qt's event loop. Calls into widgets go to the
// user-interface thread through the hand-over, so they are served inside
// the nested loops of open boxes too. When the script ends, boxes it left
// open are closed so that every loop unwinds.
#include <chrono>
#include <functional>
#include <string>
#include <type_traits>

#include <QMessageBox>

#include "app/qt/QtHandOver.h"
#include "app/platform/ScreenCursor.h"

namespace guitest {

using namespace std::chrono_literals;
inline constexpr std::chrono::milliseconds kDeadline = 20s;

// The hand-over the scripts use; the test main creates it.
platform::TQtHandOver& HandOver();
void SetHandOver(platform::TQtHandOver* handOver);

void RunScript(const std::function<void()>& script);

// Runs fn on the user-interface thread and returns its result.
template <class F>
auto OnGui(F fn) -> decltype(fn()) {
  if constexpr (std::is_void_v<decltype(fn())>) {
    HandOver().Synchronize(fn);
  } else {
    decltype(fn()) result{};
    HandOver().Synchronize([&] { result = fn(); });
    return result;
  }
}

// Queues fn on the user-interface thread without waiting (for calls that
// block in a modal box).
void OnGuiLater(std::function<void()> fn);

// Polls a condition on the user-interface thread until it holds or the
// deadline passes.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline = kDeadline);

struct TBox {
  bool found = false;
  std::string title;
  std::string text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  platform::TCursor cursor = platform::crDefault;  // while the box is open
};

// Waits for a message box that has not been seen before and marks it seen.
TBox WaitForBox(std::chrono::milliseconds deadline = kDeadline);
// Clicks "OK" of the topmost message box.
void CloseTopBox();
// The number of message boxes open right now.
int OpenBoxes();

}  // namespace guitest
