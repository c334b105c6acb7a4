// The hand-over's queues: a job that runs a nested loop (a modal box) must
// not strand the jobs queued behind it, whose wake-up the outer loop spent.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "packet/QueuedHandOver.h"

namespace {

using namespace std::chrono_literals;

// A loop's wake-up as one flag, the way an event counter or a condition
// variable gives it: taking it takes every wake-up made so far.
class TFlagHandOver final : public packet::TQueuedHandOver {
public:
  // Waits for a wake-up and takes it; false when none came in time.
  bool TakeWakeUp(std::chrono::milliseconds deadline) {
    std::unique_lock lock(mutex_);
    const bool woken = cv_.wait_for(lock, deadline, [this] { return woken_; });
    woken_ = false;
    return woken;
  }
  int WakeUps() const { return wakeUps_; }
  void ServeAll() {
    ServePending();
    RunPosted();
  }

private:
  void WakeUp() override {
    std::lock_guard lock(mutex_);
    woken_ = true;
    ++wakeUps_;
    cv_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  bool woken_ = false;
  std::atomic<int> wakeUps_{0};
};

}  // namespace

TEST(QueuedHandOver, AJobsNestedLoopServesTheJobsQueuedBehindIt) {
  struct Row {
    const char* name;
    bool posted;  // the second job is posted rather than synchronous
  };
  for (const Row row : {Row{"synchronous", false}, Row{"posted", true}}) {
    SCOPED_TRACE(row.name);
    TFlagHandOver handOver;  // this thread is its user-interface thread
    std::atomic<bool> secondRan = false;
    bool servedInNestedLoop = false;
    const std::function<void()> first = [&] {
      // The nested loop of a box: it serves what it is woken for.
      while (!secondRan && handOver.TakeWakeUp(10s)) handOver.ServeAll();
      servedInNestedLoop = secondRan;
    };
    const std::function<void()> second = [&] { secondRan = true; };
    std::thread a([&] { handOver.Synchronize(first); });
    while (handOver.WakeUps() < 1) std::this_thread::sleep_for(1ms);
    std::thread b([&] {
      if (row.posted)
        handOver.Post(second);
      else
        handOver.Synchronize(second);
    });
    while (handOver.WakeUps() < 2) std::this_thread::sleep_for(1ms);
    // The outer loop takes both wake-ups at once, then serves.
    ASSERT_TRUE(handOver.TakeWakeUp(10s));
    handOver.ServeAll();
    a.join();
    b.join();
    EXPECT_TRUE(servedInNestedLoop);
  }
}
