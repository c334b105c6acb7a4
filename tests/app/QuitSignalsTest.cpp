// SIGTERM, SIGINT and SIGHUP reach the event loop as an ordinary call.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "app/qt/QuitSignals.h"
#include "tests/app/GuiScript.h"

using namespace guitest;

TEST(QuitSignals, ASignalRunsTheHandlerOnTheUserInterfaceThread) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    int calls = 0;
    std::thread::id ranOn;
    // Has to exist before the signal is raised, as the default action of all three signals ends
    // the process.
    platform::TQuitSignals quit([&] {
      ++calls;
      ranOn = std::this_thread::get_id();
    });
    RunScript([&] {
      // raise delivers to the calling thread, here the script's, so the thread comparison below
      // proves that the call was handed over.
      std::raise(signal);
      EXPECT_TRUE(WaitUntil([&] { return calls == 1; }));
    });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
  }
}

TEST(QuitSignals, HangUpIgnoredAtTheStartStaysIgnored) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGHUP, &ignore, &before), 0);
  {
    platform::TQuitSignals quit([] {});
    struct sigaction now {};
    ASSERT_EQ(sigaction(SIGHUP, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_IGN) << "started with nohup";
  }
  struct sigaction after {};
  // Puts the earlier setting back and, in the same call, reads what the destroyed object left
  // behind.
  ASSERT_EQ(sigaction(SIGHUP, &before, &after), 0);
  EXPECT_EQ(after.sa_handler, SIG_IGN) << "given back as it was";
}
