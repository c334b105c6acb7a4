// The dispatcher thread on a pseudo-terminal: bytes in order, timer
// triggers, a hang-up, and closing while data streams in.
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "port/SerialException.h"
#include "tests/port/PtyPortFixture.h"

namespace port {
namespace {

using testsupport::Eventually;

// Every byte value, control characters among them, in an order that shows
// any loss or reordering.
std::string Stream(std::size_t size) {
  std::mt19937 random(42);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
  return bytes;
}

TEST_F(PtyPortTest, NoticesCarryExactlyTheBytesWrittenInOrder) {
  constexpr std::size_t kSize = 4 * 1024 * 1024;
  const std::string stream = Stream(kSize);
  port->SetOpen(true);
  TCollector collector;
  collector.Attach(*port->Dispatcher());

  const auto start = std::chrono::steady_clock::now();
  std::thread writer([&] {
    // Batches of changing size, as a device delivers them.
    std::size_t offset = 0;
    for (std::size_t batch = 1; offset < kSize; batch = batch * 7 % 20011 + 1) {
      const std::size_t n = std::min(batch, kSize - offset);
      pty.Write(std::string_view(stream).substr(offset, n));
      offset += n;
    }
  });
  const bool complete = Eventually([&] { return collector.ReceivedSize() >= kSize; }, std::chrono::minutes(5));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  writer.join();
  ASSERT_TRUE(complete) << collector.ReceivedSize() << " of " << kSize << " bytes";
  const std::string received = collector.Received();
  ASSERT_EQ(received.size(), kSize);
  const auto mismatch = std::mismatch(received.begin(), received.end(), stream.begin());
  EXPECT_TRUE(mismatch.first == received.end()) << "first difference at byte " << (mismatch.first - received.begin());
  EXPECT_LE(collector.LargestNotice(), kRingSize);
  RecordProperty("bytes_per_second", static_cast<int>(static_cast<double>(kSize) / seconds));
  RecordProperty("data_notices", collector.DataNotices());
}

TEST_F(PtyPortTest, BytesWaitingBeforeTheFirstHandlerAreNotLost) {
  port->SetOpen(true);
  pty.Write("!PAIS,BAUD=4800\r\n");
  // No handler yet: the bytes stay in the ring and are announced again.
  TCollector collector;
  collector.Attach(*port->Dispatcher());
  EXPECT_TRUE(Eventually([&] { return collector.Received() == "!PAIS,BAUD=4800\r\n"; }));
}

TEST_F(PtyPortTest, NoticesRunOnTheDispatcherThread) {
  port->SetOpen(true);
  TComDispatcher& d = *port->Dispatcher();
  std::atomic<int> onDispatcherThread{-1};
  int key = 0;
  d.AddEventTrigger(&key, [&](int, std::intptr_t, std::intptr_t) { onDispatcherThread = d.InDispatcherThread(); });
  pty.Write("$");
  EXPECT_TRUE(Eventually([&] { return onDispatcherThread != -1; }));
  EXPECT_EQ(onDispatcherThread, 1);
  EXPECT_FALSE(d.InDispatcherThread());
}

class PtyPortTimerTest : public PtyPortTest {
protected:
  TManualClock clock;
  TCollector collector;

  void SetUp() override {
    PtyPortTest::SetUp();
    port->SetClock(clock);
    port->SetOpen(true);
    collector.Attach(*port->Dispatcher());
  }
  // The clock must outlive the opening that uses it.
  void TearDown() override { port->SetOpen(false); }

  // Two passes that follow this call have run once this returns: the data
  // notice of each written byte comes from a pass of its own.
  void WaitForTwoPasses() {
    for (int i = 0; i < 2; ++i) {
      const int before = collector.DataNotices();
      pty.Write("x");
      ASSERT_TRUE(Eventually([&] { return collector.DataNotices() > before; }));
    }
  }
};

TEST_F(PtyPortTimerTest, FiresOnceAfterItsTicks) {
  TComDispatcher& d = *port->Dispatcher();
  const int handle = d.AddTimerTrigger();
  ASSERT_GT(handle, 0);
  ASSERT_EQ(d.SetTimerTrigger(handle, 2, true), 0);
  clock.Advance(2 * kTickMs);
  WaitForTwoPasses();
  EXPECT_EQ(collector.TimerNotices(), 0) << "not after exactly its ticks";
  clock.Advance(1);
  EXPECT_TRUE(Eventually([&] { return collector.TimerNotices() == 1; }));
  clock.Advance(10 * kTickMs);
  WaitForTwoPasses();
  EXPECT_EQ(collector.TimerNotices(), 1) << "one-shot";
}

TEST_F(PtyPortTimerTest, StoppedTriggerDoesNotFire) {
  TComDispatcher& d = *port->Dispatcher();
  const int handle = d.AddTimerTrigger();
  d.SetTimerTrigger(handle, 1, true);
  EXPECT_EQ(d.SetTimerTrigger(handle, 0, false), 0);
  clock.Advance(100 * kTickMs);
  WaitForTwoPasses();
  EXPECT_EQ(collector.TimerNotices(), 0);
  EXPECT_EQ(d.SetTimerTrigger(handle + 1, 0, false), ecInvalidTrigger);
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

TEST_F(PtyPortTimerTest, HangUpWhileOpenLeavesThePortQuietButWorking) {
  pty.Write("abc");
  ASSERT_TRUE(Eventually([&] { return collector.Received() == "abc"; }));
  testing::internal::CaptureStderr();
  pty.HangUp();

  // The dispatcher goes on making passes: a timer trigger still fires.
  TComDispatcher& d = *port->Dispatcher();
  const int handle = d.AddTimerTrigger();
  d.SetTimerTrigger(handle, 0, true);
  clock.Advance(1);
  EXPECT_TRUE(Eventually([&] { return collector.TimerNotices() == 1; }));

  // ...without spinning on the dead device.
  const double cpuBefore = ProcessCpuSeconds();
  const auto wallBefore = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const double cpu = ProcessCpuSeconds() - cpuBefore;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  EXPECT_LT(cpu, wall / 2) << "the dispatcher thread spins";

  EXPECT_TRUE(port->Open()) << "open until it is closed";
  port->SetOpen(false);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(PortDeviceName(kPtyPort)), std::string::npos) << "the hang-up is reported: " << err;
  EXPECT_FALSE(port->Open());
  EXPECT_THROW(port->SetOpen(true), EBadId) << "the device is gone";
  EXPECT_FALSE(port->Open());
}

// A counting stream: 0..250 over and over.
std::string CountingPattern() {
  std::string pattern;
  for (int i = 0; i < 251; ++i) pattern += static_cast<char>(i);
  return pattern;
}

// Every opening sees a gap-free, ordered run of the counting stream, and
// every closing completes while the bytes keep coming.
TEST_F(PtyPortTest, ClosingWhileDataStreamsIn) {
  testsupport::TRepeatingWriter writer(pty, CountingPattern());
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    port->SetOpen(true);
    TCollector collector;
    collector.Attach(*port->Dispatcher());
    ASSERT_TRUE(Eventually([&] { return collector.ReceivedSize() > 2000; }));
    port->SetOpen(false);
    EXPECT_EQ(port->Dispatcher(), nullptr);
    const std::string received = collector.Received();
    std::size_t gap = 0;
    for (std::size_t i = 1; i < received.size() && gap == 0; ++i)
      if (static_cast<unsigned char>(received[i]) != (static_cast<unsigned char>(received[i - 1]) + 1) % 251) gap = i;
    EXPECT_EQ(gap, 0u) << "bytes lost or reordered at " << gap << " of " << received.size();
  }
}

// Closing waits for the dispatcher thread, which may be waiting for a
// hand-over to the closing thread: the wait serves the hook meanwhile.
TEST_F(PtyPortTest, ClosingServesAHandOverTheDispatcherWaitsFor) {
  const auto closingThread = std::this_thread::get_id();
  std::atomic<bool> handOverPending{false};
  std::atomic<bool> handedOver{false};
  SetWaitHook([&] {
    if (std::this_thread::get_id() == closingThread && handOverPending) handedOver = true;
  });
  port->SetOpen(true);
  int key = 0;
  port->Dispatcher()->AddEventTrigger(&key, [&](int notice, std::intptr_t, std::intptr_t) {
    if (notice != kNoticeDataAvailable) return;
    handOverPending = true;
    while (!handedOver) std::this_thread::yield();
  });
  pty.Write("!");
  ASSERT_TRUE(Eventually([&] { return handOverPending.load(); }));
  port->SetOpen(false);
  EXPECT_TRUE(handedOver);
  EXPECT_FALSE(port->Open());
  SetWaitHook(nullptr);
}

}  // namespace
}  // namespace port
