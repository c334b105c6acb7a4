// The timer: never early, repeats while enabled, and a detector's event that
// is already waiting goes before a due timer event.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <QTimer>

#include "app/platform/Timer.h"
#include "port/Component.h"
#include "tests/app/GuiScript.h"

using namespace guitest;
using Clock = std::chrono::steady_clock;

namespace {

struct TimerFixture {
  port::TComponent owner{nullptr};
  platform::TTimer* timer = nullptr;
  std::vector<Clock::time_point> events;  // touched on the user-interface thread only

  TimerFixture() {
    timer = new platform::TTimer(&owner);
    timer->SetEnabled(false);
    timer->SetInterval(500);
    timer->OnTimer = [this](port::TComponent*) { events.push_back(Clock::now()); };
  }
};

}  // namespace

TEST(Timer, FiresEveryIntervalAndNeverEarly) {
  TimerFixture f;
  Clock::time_point started;
  RunScript([&] {
    OnGui([&] {
      started = Clock::now();
      f.timer->SetEnabled(true);
    });
    ASSERT_TRUE(WaitUntil([&] { return f.events.size() >= 3; }));
    OnGui([&] { f.timer->SetEnabled(false); });
  });
  ASSERT_GE(f.events.size(), 3u);
  // Each interval begins when the one before ends, before its event is
  // handled: counted from the start, the k-th event is never before k
  // intervals.
  for (std::size_t i = 0; i < f.events.size(); ++i)
    EXPECT_GE(f.events[i] - started, std::chrono::milliseconds(500) * static_cast<int>(i + 1)) << "event " << i;
}

TEST(Timer, DisabledRaisesNothingAndReenablingStartsAFullInterval) {
  TimerFixture f;
  Clock::time_point restarted;
  RunScript([&] {
    OnGui([&] { f.timer->SetEnabled(true); });
    std::this_thread::sleep_for(300ms);
    OnGui([&] {
      f.timer->SetEnabled(false);
      // An event of the first interval, on a machine too slow to stop it in
      // time, is no part of what is checked here.
      f.events.clear();
      restarted = Clock::now();
      f.timer->SetEnabled(true);
    });
    ASSERT_TRUE(WaitUntil([&] { return !f.events.empty(); }));
    OnGui([&] { f.timer->SetEnabled(false); });
  });
  ASSERT_FALSE(f.events.empty());
  EXPECT_GE(f.events[0] - restarted, std::chrono::milliseconds(500));
}

// The user-interface thread is held past the interval, the timer enabled
// again meanwhile, and a marker timer started after that: Qt runs due timers
// in the order of their deadlines, so the marker sees the event only if the
// first interval was kept.
TEST(Timer, EnablingAnEnabledTimerDoesNotRestartIt) {
  TimerFixture f;
  std::size_t seenByMarker = 99;
  RunScript([&] {
    OnGui([&] {
      f.timer->SetEnabled(true);
      std::this_thread::sleep_for(600ms);
      f.timer->SetEnabled(true);
      QTimer::singleShot(1, Qt::PreciseTimer, [&] { seenByMarker = f.events.size(); });
    });
    ASSERT_TRUE(WaitUntil([&] { return seenByMarker != 99; }));
    OnGui([&] { f.timer->SetEnabled(false); });
  });
  EXPECT_EQ(seenByMarker, 1u);
}

TEST(Timer, AWaitingHandOverThatStopsTheTimerGoesFirst) {
  TimerFixture f;
  std::atomic<bool> busy = false;
  RunScript([&] {
    // Keep the user-interface thread busy past the interval while a
    // detector's event queues up behind it: both are due when it is free.
    OnGuiLater([&] {
      f.timer->SetEnabled(true);
      busy = true;
      std::this_thread::sleep_for(700ms);
    });
    while (!busy) std::this_thread::sleep_for(1ms);
    HandOver().Synchronize([&] { f.timer->SetEnabled(false); });
    OnGui([] {});  // one more turn of the loop
  });
  EXPECT_TRUE(f.events.empty());
  EXPECT_FALSE(f.timer->Enabled());
}

// The detector's event queues up after the loop has woken for due timers
// but before the verdict timer's event: a timer due a little earlier lets a
// detector thread hand its event over from inside the same round of timers.
TEST(Timer, AHandOverQueuedDuringTheRoundOfDueTimersGoesFirst) {
  TimerFixture f;
  std::atomic<bool> handingOver = false;
  std::thread detector;
  RunScript([&] {
    OnGui([&] {
      f.timer->SetEnabled(true);
      QTimer::singleShot(400, Qt::PreciseTimer, [&] {
        detector = std::thread([&] {
          handingOver = true;
          HandOver().Synchronize([&] { f.timer->SetEnabled(false); });
        });
        while (!handingOver) std::this_thread::yield();
        std::this_thread::sleep_for(50ms);  // time to queue the job
      });
      std::this_thread::sleep_for(600ms);  // both timers due in one round
    });
    ASSERT_TRUE(WaitUntil([&] { return !f.timer->Enabled(); }));
    detector.join();
  });
  if (detector.joinable()) detector.join();
  EXPECT_TRUE(f.events.empty());
}
