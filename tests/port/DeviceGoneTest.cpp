// An open device that goes away: the port tells the program once, on the
// user-interface thread (the test's), while it is still open; and a port is
// never closed from inside one of its own events.
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>

#include "port/SerialException.h"
#include "tests/support/StderrTap.h"
#include "tests/port/PtyPortFixture.h"

namespace port {
namespace {

using testsupport::Eventually;

// The program's poster: jobs queue up until the test's "event loop" runs them.
class TQueuePoster {
public:
  TQueuePoster() {
    SetUiPoster([this](std::function<void()> job) {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    });
  }
  ~TQueuePoster() { SetUiPoster({}); }

  int Waiting() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(jobs_.size());
  }
  void RunAll() {
    for (;;) {
      std::function<void()> job;
      {
        std::lock_guard lock(mutex_);
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

private:
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
};

class DeviceGone : public PtyPortTest {
protected:
  void SetUp() override {
    PtyPortTest::SetUp();
    port->OnDeviceGone = [this](TComponent* sender) {
      ++raised;
      EXPECT_EQ(sender, port);
      EXPECT_TRUE(port->Open()) << "still open when raised";
      if (closeInHandler) port->SetOpen(false);
    };
  }

  // Hangs the terminal up and waits for the news to be queued.
  void PullThePlug() {
    testsupport::TStderrTap tap;
    pty.HangUp();
    ASSERT_TRUE(Eventually([&] { return poster.Waiting() > 0; }));
    stderrText = tap.Text();
  }

  TQueuePoster poster;
  int raised = 0;
  bool closeInHandler = true;
  std::string stderrText;
};

TEST_F(DeviceGone, RaisedOnceOnThePostersThreadAndTheHandlerClosesThePort) {
  port->SetOpen(true);
  TCollector collector;
  collector.Attach(*port->Dispatcher());
  pty.Write("abc");
  ASSERT_TRUE(Eventually([&] { return collector.Received() == "abc"; }));
  PullThePlug();
  EXPECT_EQ(stderrText, "") << "the program tells it";
  EXPECT_EQ(raised, 0) << "not on the dispatcher thread";
  poster.RunAll();
  EXPECT_EQ(raised, 1);
  EXPECT_FALSE(port->Open());
  poster.RunAll();
  EXPECT_EQ(raised, 1);

  // The device comes back (a new terminal behind the same port number).
  testsupport::TPty again;
  testsupport::TScopedPortMap remap(testsupport::PortMapText({{kPtyPort, again.SlavePath()}}));
  port->SetOpen(true);
  TCollector after;
  after.Attach(*port->Dispatcher());
  again.Write("back");
  EXPECT_TRUE(Eventually([&] { return after.Received() == "back"; }));
  port->SetOpen(false);
  poster.RunAll();
  EXPECT_EQ(raised, 1);
}

// The device is told gone once, by the program where it listens and by the
// port otherwise; closing the port on it afterwards, each of whose steps
// fails on a device that is gone, adds nothing to that.
TEST_F(DeviceGone, ToldOnceAndNothingMoreWhenThePortClosesAfterwards) {
  for (const bool programListens : {true, false}) {
    SCOPED_TRACE(programListens ? "the program listens" : "nobody listens");
    testsupport::TPty device;
    testsupport::TScopedPortMap remap(testsupport::PortMapText({{kPtyPort, device.SlavePath()}}));
    if (!programListens) port->OnDeviceGone = nullptr;
    port->SetOpen(true);
    testsupport::TStderrTap tap;
    device.HangUp();
    if (programListens) {
      ASSERT_TRUE(Eventually([&] { return poster.Waiting() > 0; }));
      poster.RunAll();
    } else {
      ASSERT_TRUE(Eventually([&] { return tap.Text().find("the device went away") != std::string::npos; }));
      port->SetOpen(false);
    }
    ASSERT_FALSE(port->Open());
    const std::string told = tap.Text();
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), programListens ? 0 : 1) << told;
  }
  EXPECT_EQ(raised, 1);
}

// A job that comes after its opening has ended raises nothing: not after a
// close, not into the next opening, not after the port is destroyed.
TEST_F(DeviceGone, NeverRaisedForAnOpeningThatHasEnded) {
  std::unique_ptr<testsupport::TPty> next;
  std::unique_ptr<testsupport::TScopedPortMap> nextMap;
  const std::vector<std::pair<const char*, std::function<void()>>> endings = {
      {"closed", [&] { port->SetOpen(false); }},
      {"closed and opened again",
       [&] {
         port->SetOpen(false);
         next = std::make_unique<testsupport::TPty>();
         nextMap = std::make_unique<testsupport::TScopedPortMap>(
             testsupport::PortMapText({{kPtyPort, next->SlavePath()}}));
         port->SetOpen(true);
       }},
      {"destroyed",
       [&] {
         delete port;
         port = nullptr;
       }},
  };
  for (const auto& [name, end] : endings) {
    SCOPED_TRACE(name);
    testsupport::TPty device;
    testsupport::TScopedPortMap deviceMap(testsupport::PortMapText({{kPtyPort, device.SlavePath()}}));
    port->SetOpen(true);
    testing::internal::CaptureStderr();
    device.HangUp();
    ASSERT_TRUE(Eventually([&] { return poster.Waiting() > 0; }));
    testing::internal::GetCapturedStderr();
    end();
    poster.RunAll();
    EXPECT_EQ(raised, 0);
    if (port != nullptr) port->SetOpen(false);
    nextMap.reset();
    next.reset();
  }
}

// Inside one of the port's events a handler cannot close it; the news waits
// until that event has been delivered, then comes once.
TEST_F(DeviceGone, WaitsWhileOneOfThePortsEventsIsBeingDelivered) {
  port->SetOpen(true);
  PullThePlug();
  {
    TServingScope delivering(*port->Dispatcher());
    poster.RunAll();
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(poster.Waiting(), 0);
    EXPECT_THROW(port->SetOpen(false), ECloseInEvent);
    EXPECT_TRUE(port->Open());
  }
  EXPECT_EQ(poster.Waiting(), 1) << "queued again when the delivery ended";
  poster.RunAll();
  EXPECT_EQ(raised, 1);
  EXPECT_FALSE(port->Open());
}

TEST_F(DeviceGone, WithoutAPosterOnlyStandardErrorIsTold) {
  SetUiPoster({});
  port->SetOpen(true);
  std::string err;
  {
    testsupport::TStderrTap tap;
    pty.HangUp();
    EXPECT_TRUE(Eventually([&] { return tap.Text().find("the device went away") != std::string::npos; }));
    err = tap.Text();
  }
  EXPECT_NE(err.find("no more data until the port is closed and opened again"), std::string::npos) << err;
  EXPECT_TRUE(port->Open());
  port->SetOpen(false);
  EXPECT_EQ(raised, 0);
}

// Closing from a notice handler, on the dispatcher thread, would wait for
// that thread: it is refused, the port stays open and closes afterwards.
TEST_F(PtyPortTest, ClosingFromANoticeHandlerIsRefused) {
  port->SetOpen(true);
  std::atomic<int> code{0};
  int key = 0;
  port->Dispatcher()->AddEventTrigger(&key, [&](int notice, std::intptr_t, std::intptr_t) {
    if (notice != kNoticeDataAvailable) return;
    try {
      port->SetOpen(false);
    } catch (const ESerialException& e) {
      code = e.Code();
    }
  });
  pty.Write("x");
  ASSERT_TRUE(Eventually([&] { return code != 0; }));
  EXPECT_EQ(code, ecCloseInEvent);
  EXPECT_TRUE(port->Open());
  port->SetOpen(false);
  EXPECT_FALSE(port->Open());
}

}  // namespace
}  // namespace port
