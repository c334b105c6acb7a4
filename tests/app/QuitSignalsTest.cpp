// SIGTERM and SIGINT reach the event loop as an ordinary call.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "app/qt/QuitSignals.h"
#include "tests/app/GuiScript.h"

using namespace guitest;

TEST(QuitSignals, ASignalRunsTheHandlerOnTheUserInterfaceThread) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    int calls = 0;
    std::thread::id ranOn;
    platform::TQuitSignals quit([&] {
      ++calls;
      ranOn = std::this_thread::get_id();
    });
    RunScript([&] {
      std::raise(signal);
      EXPECT_TRUE(WaitUntil([&] { return calls == 1; }));
    });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
  }
}
