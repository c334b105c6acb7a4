#pragma once
// The main window on pseudo-terminals mapped to COM numbers, driven by a
// script: start it, close the instruction box, send receiver lines.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "app/qt/Form1Window.h"
#include "port/Clock.h"
#include "tests/app/GuiScript.h"
#include "tests/support/Pty.h"

namespace guitest {

inline const char* const kInstructions =
    "1.\tConnect the Tarnel to the serial port\r\nof your computer.\r\n"
    "White cable to pin 2 of the SUB-D9 connector.\r\n"
    "Green cable to pin 5 of the SUB-D9 connector.\r\n"
    "2.\tChoose the correct COM port\r\n"
    "3.\tTurn on the supply voltage of the Tarnel\r\n"
    "4.\tRead the result\r\n\nThat it is.";
inline const char* const kNotAvailable = "COM-Port not available. Choose another.";
inline const char* const k4800 = "Baud-Rate = 4.800 bd";
inline const char* const k38400 = "Baud-Rate = 38.400 bd";
inline const char* const kBaudLine = "!PAIS,BAUD,4800\r\n";
inline const char* const kRmcLine = "$GPRMC,000000,V,0000.0000,N,00000.0000,E,,,010100,,,N*4B\r\n";

// The main window's Qt controls.
inline platform::TForm1Window* Win() { return static_cast<platform::TForm1Window*>(&Form1->Window()); }

using SteadyTime = std::chrono::steady_clock::time_point;

// What the window's handlers saw, recorded on the user-interface thread
// right after each handler has run.
struct THandled {
  std::string handler;
  SteadyTime at;
  platform::TCursor cursor;
  bool checking;  // Timer1 enabled
};

// The handlers' names, in the order they ran.
std::vector<std::string> HandlerNames(const std::vector<THandled>& handled);

class WindowTest : public ::testing::Test {
protected:
  // The map is set before the window starts; ports listed later are added
  // with Remap.
  void MapPorts(const std::vector<std::pair<std::uint16_t, std::string>>& ports);

  // Starts the window, checks and closes the instruction box (with the
  // manual clock set into the port meanwhile) and waits for the port to open.
  // Call from a script.
  void StartWindow(bool expectOpen = true);
  // The selector's text, set as typing or the accessibility layer would.
  void TypeIntoSelector(const std::string& text);
  // Picks an entry from the open list with the keyboard, without waiting.
  static void Pick(int index);
  // Handlers seen so far (copied on the user-interface thread).
  std::vector<THandled> Handled();
  // The selector's text at each opening of the port since the start.
  std::vector<std::string> Openings();
  // Waits for the next box and checks its caption and text.
  void ExpectBox(const char* caption, const std::string& text);
  // Runs act on the user-interface thread right after the next baud line's
  // handler, in the same turn: a user's step taken early in a check, with
  // no race against the check's 500 ms.
  void AfterNextBaudLine(std::function<void()> act);

  void TearDown() override;

  testsupport::TPty com3;
  port::TManualClock clock;

private:
  void WatchHandlers();

  std::unique_ptr<testsupport::TScopedPortMap> map_;
  std::vector<THandled> handled_;      // user-interface thread only
  std::vector<std::string> openings_;  // user-interface thread only
  std::function<void()> afterBaudLine_;  // user-interface thread only
};

}  // namespace guitest
