// The hand-over from a worker thread to the user-interface thread.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include <QApplication>

#include "app/platform/MessageBox.h"
#include "tests/app/GuiScript.h"

using namespace guitest;

TEST(HandOver, RunsTheJobOnTheUserInterfaceThreadAndWaitsForIt) {
  const std::thread::id ui = std::this_thread::get_id();
  std::thread::id ranOn;
  bool returned = false;
  RunScript([&] {
    EXPECT_FALSE(HandOver().InUiThread());
    HandOver().Synchronize([&] {
      ranOn = std::this_thread::get_id();
      EXPECT_TRUE(HandOver().InUiThread());
      returned = true;
    });
    EXPECT_TRUE(returned);
  });
  EXPECT_EQ(ranOn, ui);
}

TEST(HandOver, IsServedInsideTheLoopOfAnOpenBox) {
  RunScript([&] {
    OnGuiLater([] { platform::ShowMessageBox(platform::mkInformation, "open"); });
    ASSERT_TRUE(WaitForBox().found);
    // This job itself comes through the box's loop, as does the next box.
    bool served = false;
    HandOver().Synchronize([&] { served = QApplication::activeModalWidget() != nullptr; });
    EXPECT_TRUE(served);
    OnGuiLater([] { platform::ShowMessageBox(platform::mkInformation, "over it"); });
    const TBox second = WaitForBox();
    EXPECT_EQ(second.text, "over it");
    EXPECT_EQ(OpenBoxes(), 2);
  });
}

TEST(HandOver, AFailureReachesTheWaitingThread) {
  RunScript([&] {
    EXPECT_THROW(HandOver().Synchronize([] { throw std::runtime_error("in the handler"); }), std::runtime_error);
  });
}

TEST(HandOver, ServePendingRunsAJobWhileTheUserInterfaceThreadWaits) {
  RunScript([&] {
    OnGui([] {
      // The user-interface thread waits for a worker that waits for it, as
      // when a port is closed while its dispatcher hands over an event.
      std::atomic<bool> done = false;
      std::thread worker([&] {
        HandOver().Synchronize([] {});
        done = true;
      });
      while (!done) HandOver().ServePending();
      worker.join();
    });
  });
}

TEST(HandOver, PostedJobRunsLaterAndAFailureGetsTheErrorBox) {
  RunScript([&] {
    OnGuiLater([] { throw std::runtime_error("posted job failed"); });
    const TBox box = WaitForBox();
    ASSERT_TRUE(box.found);
    EXPECT_EQ(box.text, "posted job failed");
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    CloseTopBox();
  });
}
