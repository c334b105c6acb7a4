// The console check's loop: hand-overs before timers, timers never early,
// and a hand-over served while the loop's thread waits for another.
#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/console/ConsoleLoop.h"
#include "tests/support/Eventually.h"

using console::TConsoleLoop;
using console::TLoopTimer;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// True once the thread sleeps in the kernel. A thread that has said it is
// about to hand over and then sleeps waits for its job to be run: the job is
// queued.
bool Sleeping(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  const auto close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
}

// A thread that hands fn over to the loop and waits until it has run.
class THandingThread {
public:
  THandingThread(TConsoleLoop& loop, std::function<void()> fn) : fn_(std::move(fn)) {
    thread_ = std::thread([this, &loop] {
      tid_ = gettid();
      try {
        loop.Synchronize(fn_);
      } catch (const std::exception& e) {
        error_ = e.what();
      }
      done_ = true;
    });
  }
  ~THandingThread() { thread_.join(); }

  void WaitUntilQueued() const {
    ASSERT_TRUE(testsupport::Eventually([this] { return tid_ != 0 && (done_ || Sleeping(tid_)); }));
  }
  bool Done() const { return done_; }
  const std::string& Error() const { return error_; }

private:
  std::function<void()> fn_;
  std::atomic<pid_t> tid_{0};
  std::atomic<bool> done_{false};
  std::string error_;
  std::thread thread_;
};

}  // namespace

TEST(ConsoleLoop, AHandOverWaitingWhenATimerFallsDueRunsFirst) {
  TConsoleLoop loop;
  std::vector<std::string> order;
  TLoopTimer timer(loop, [&] {
    order.push_back("timer");
    loop.Quit();
  });
  timer.Start(milliseconds(0));
  const auto onLoopThread = std::this_thread::get_id();
  THandingThread detector(loop, [&] {
    EXPECT_EQ(std::this_thread::get_id(), onLoopThread);
    order.push_back("hand-over");
  });
  detector.WaitUntilQueued();

  loop.Run();
  EXPECT_EQ(order, (std::vector<std::string>{"hand-over", "timer"}));
}

TEST(ConsoleLoop, TimersFireInTheirOrderAndNeverBeforeTheirInterval) {
  TConsoleLoop loop;
  struct TCase {
    milliseconds interval;
    Clock::duration waited{};
  };
  std::vector<TCase> cases{{milliseconds(60)}, {milliseconds(0)}, {milliseconds(25)}};
  std::vector<milliseconds> fired;
  std::vector<std::unique_ptr<TLoopTimer>> timers;
  const auto start = Clock::now();
  for (TCase& c : cases) {
    timers.push_back(std::make_unique<TLoopTimer>(loop, [&] {
      c.waited = Clock::now() - start;
      fired.push_back(c.interval);
      if (fired.size() == cases.size()) loop.Quit();
    }));
    timers.back()->Start(c.interval);
  }
  loop.Run();

  EXPECT_EQ(fired, (std::vector<milliseconds>{milliseconds(0), milliseconds(25), milliseconds(60)}));
  for (const TCase& c : cases) EXPECT_GE(c.waited, c.interval) << c.interval.count() << " ms";
  for (const auto& t : timers) EXPECT_FALSE(t->Running()) << "a timer fires once";
}

TEST(ConsoleLoop, StartingARunningTimerBeginsAFullInterval) {
  TConsoleLoop loop;
  Clock::time_point restarted{}, fired{};
  int count = 0;
  TLoopTimer timer(loop, [&] {
    fired = Clock::now();
    ++count;
    loop.Quit();
  });
  timer.Start(milliseconds(30));
  // Posted jobs run before due timers, so the restart comes first however
  // late the loop starts.
  loop.Post([&] {
    restarted = Clock::now();
    timer.Start(milliseconds(40));
  });
  loop.Run();

  EXPECT_EQ(count, 1);
  EXPECT_GE(fired - restarted, milliseconds(40));
}

TEST(ConsoleLoop, AHandOverIsServedWhileTheLoopsThreadWaitsOutsideTheLoop) {
  // As when the port closes: the main thread waits for the dispatcher
  // thread, which waits for its hand-over, served through the wait hook.
  TConsoleLoop loop;
  bool ran = false;
  THandingThread detector(loop, [&] {
    ran = true;
    throw std::runtime_error("handler failed");
  });
  ASSERT_TRUE(testsupport::Eventually([&] {
    loop.ServePending();
    return detector.Done();
  }));
  EXPECT_TRUE(ran);
  EXPECT_EQ(detector.Error(), "handler failed") << "the failure reaches the thread that handed over";
}

TEST(ConsoleLoop, ServingOffTheLoopsThreadRunsNothingAndPostedJobsRunInTheLoop) {
  TConsoleLoop loop;
  std::atomic<bool> ran{false};
  THandingThread detector(loop, [&] { ran = true; });
  detector.WaitUntilQueued();
  std::thread other([&] { loop.ServePending(); });
  other.join();
  EXPECT_FALSE(ran);

  std::thread poster([&] {
    loop.Post([&] { loop.Quit(); });
  });
  loop.Run();
  poster.join();
  EXPECT_TRUE(ran) << "the loop served the waiting hand-over";
}
