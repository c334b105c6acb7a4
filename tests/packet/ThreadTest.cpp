// Deliveries from a dispatcher thread: the handler runs on the test's thread
// (the user-interface thread here) while the dispatcher waits, and closing or
// unbinding meanwhile waits for that delivery instead of pulling its bytes
// away. Then a bounded stress run on a pseudo-terminal.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "packet/PacketManagerList.h"
#include "port/SerialException.h"
#include "tests/packet/PacketTestSupport.h"
#include "tests/support/Eventually.h"
#include "tests/support/Pty.h"

namespace packettest {
namespace {

// A dispatcher thread for the fake port: passes whenever bytes are queued.
class TFeeder {
public:
  explicit TFeeder(TFakePort& port) : port_(port) {
    thread_ = std::thread([this] { Run(); });
    port_.Dispatcher()->SetThreadId(thread_.get_id());
    port_.StopFeeding = [this] { Stop(); };
  }
  ~TFeeder() {
    Stop();
    port_.StopFeeding = nullptr;
  }

  void Send(std::string bytes) {
    std::lock_guard lock(mutex_);
    queue_ += bytes;
    ++sent_;
  }
  bool Idle() const { return passes_ == sent_; }

  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

private:
  void Run() {
    while (!stop_) {
      std::string bytes;
      {
        std::lock_guard lock(mutex_);
        bytes.swap(queue_);
      }
      if (bytes.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      port_.Dispatcher()->Receive(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
      port_.Dispatcher()->Pass();
      passes_ = sent_.load();
    }
  }

  TFakePort& port_;
  std::mutex mutex_;
  std::string queue_;
  std::atomic<int> sent_{0};
  std::atomic<int> passes_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Waits, without serving it, until the dispatcher waits for a handler.
bool AwaitWaitingDelivery(const TTestHandOver& handOver) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (handOver.WaitingSynchronize() == 0) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class HandOver : public ::testing::Test {
protected:
  void SetUp() override {
    form.AddMainDetectors();
    form.port->SetOpen(true);
    feeder = std::make_unique<TFeeder>(*form.port);
  }
  TTestHandOver handOver;
  TForm form;
  std::unique_ptr<TFeeder> feeder;
};

TEST_F(HandOver, TheHandlerRunsOnTheUserInterfaceThreadWhileTheDispatcherWaits) {
  std::thread::id handlerThread;
  form.baud->OnStringPacket = [&](port::TComponent*, const std::string& s) {
    handlerThread = std::this_thread::get_id();
    EXPECT_FALSE(feeder->Idle());  // its pass is still waiting for this handler
    form.events.push_back({"baud", "packet", s});
  };
  feeder->Send(kPais + kPais);
  ASSERT_TRUE(handOver.WaitFor([&] { return feeder->Idle(); }));
  EXPECT_EQ(handlerThread, std::this_thread::get_id());
  EXPECT_EQ(form.events.size(), 2u);
}

TEST_F(HandOver, ClosingThePortWaitsForTheDeliveryInProgress) {
  // The manager still holds the port and its bytes while the handler runs:
  // detaching and discarding come after the delivery has returned.
  bool attachedInHandler = false;
  std::int32_t heldInHandler = 0;
  form.baud->OnPacket = [&](port::TComponent*, const std::uint8_t*, int) {
    attachedInHandler = form.Manager()->Active();
    heldInHandler = form.Manager()->BufferLength();
  };
  feeder->Send("xx" + kPais + "!PAIS,BAUD,1");
  ASSERT_TRUE(AwaitWaitingDelivery(handOver));
  form.port->SetOpen(false);  // serves the waiting handler meanwhile
  EXPECT_EQ(form.events, (std::vector<TEvent>{{"baud", "packet", kPais}}));
  EXPECT_TRUE(attachedInHandler);
  EXPECT_EQ(heldInHandler, static_cast<std::int32_t>(2 + kPais.size() + 12));
  EXPECT_FALSE(form.port->Open());
  EXPECT_EQ(form.Manager()->BufferLength(), 0);
  EXPECT_TRUE(form.baud->Enabled());
}

// A backlog of packets, as a receiver's stream leaves after a busy moment:
// the closing serves the delivery it found waiting, and no later one starts,
// or closing would wait until the stream paused.
TEST_F(HandOver, ClosingDoesNotWaitForTheBacklogBehindTheDeliveryInProgress) {
  std::string backlog;
  for (int i = 0; i < 50; ++i) backlog += kPais;
  feeder->Send(backlog);
  ASSERT_TRUE(AwaitWaitingDelivery(handOver));
  form.port->SetOpen(false);
  ASSERT_EQ(form.events.size(), 1u) << "deliveries started while the closing waited";
  EXPECT_EQ(form.events[0].data, kPais);
  EXPECT_FALSE(form.port->Open());
  EXPECT_EQ(form.Manager()->BufferLength(), 0);
  EXPECT_TRUE(form.baud->Enabled());
}

TEST_F(HandOver, ADetectorDestroyedWhileItsDeliveryWaitsIsNotCalled) {
  feeder->Send(kPais + "$GPRMC,000000\r\n");
  ASSERT_TRUE(AwaitWaitingDelivery(handOver));
  delete form.baud;
  ASSERT_TRUE(handOver.WaitFor([&] { return feeder->Idle(); }));
  EXPECT_EQ(form.events, (std::vector<TEvent>{{"gprmc", "packet", "$GPRMC,000000\r\n"}}));
}

// The user moves a detector to another port just as its delivery ends,
// before the dispatcher thread has the lock back: that thread leaves the
// detector alone, and the user-interface thread enables it again.
TEST_F(HandOver, ADetectorMovedAsItsDeliveryEndsIsEnabledAgainOnTheUserInterfaceThread) {
  handOver.afterJob = [&] {
    handOver.afterJob = nullptr;
    form.baud->SetComPort(nullptr);
  };
  feeder->Send(kPais);
  ASSERT_TRUE(handOver.WaitFor([&] { return feeder->Idle(); }));
  EXPECT_FALSE(form.baud->Enabled()) << "enabled by the dispatcher thread of the port it left";
  handOver.RunPosted();
  EXPECT_TRUE(form.baud->Enabled());
  EXPECT_EQ(form.events.size(), 1u);
}

// Fails the whole run, rather than hanging it, when the test it guards has
// not ended within a generous deadline.
class TWatchdog {
public:
  explicit TWatchdog(std::chrono::seconds deadline) {
    thread_ = std::thread([this, deadline] {
      std::unique_lock lock(mutex_);
      if (!cv_.wait_for(lock, deadline, [this] { return done_; })) {
        std::fprintf(stderr, "watchdog: the test hung for %lld s\n", static_cast<long long>(deadline.count()));
        std::abort();
      }
    });
  }
  ~TWatchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

// A handler whose nested loop closes the port (the user re-picks the port
// while a box of the handler is up): closing would wait for the delivery
// that the loop runs inside, so it is refused at once and the port stays
// open; the delivery completes once, and the port closes after it.
TEST(ClosingInsideAnEvent, IsRefusedAndThePortClosesAfterTheHandlerHasReturned) {
  for (const bool fromDispatcherThread : {true, false}) {
    SCOPED_TRACE(fromDispatcherThread ? "handed over from the dispatcher thread" : "delivered on this thread");
    TWatchdog watchdog(std::chrono::seconds(60));
    TTestHandOver handOver;
    TForm form;
    form.AddMainDetectors();
    form.port->SetOpen(true);
    std::unique_ptr<TFeeder> feeder;
    if (fromDispatcherThread) feeder = std::make_unique<TFeeder>(*form.port);

    std::vector<int> refusals;
    bool openInHandler = false;
    form.baud->OnStringPacket = [&](port::TComponent*, const std::string& s) {
      form.events.push_back({"baud", "packet", s});
      handOver.Post([&] {
        try {
          form.port->SetOpen(false);
        } catch (const port::ESerialException& e) {
          refusals.push_back(e.Code());
        }
      });
      handOver.RunPosted();  // the handler's nested loop
      openInHandler = form.port->Open();
    };
    if (fromDispatcherThread) {
      feeder->Send(kPais + "!PAIS,BAUD,1");
      ASSERT_TRUE(handOver.WaitFor([&] { return feeder->Idle(); }));
    } else {
      Feed(*form.port, kPais + "!PAIS,BAUD,1");
    }
    EXPECT_EQ(refusals, std::vector<int>{port::ecCloseInEvent});
    EXPECT_TRUE(openInHandler);
    EXPECT_EQ(form.events, (std::vector<TEvent>{{"baud", "packet", kPais}}));
    EXPECT_EQ(form.Manager()->Collector(), form.baud) << "the next line is being collected";

    form.port->SetOpen(false);
    EXPECT_FALSE(form.port->Open());
    EXPECT_EQ(form.Manager()->BufferLength(), 0);
    EXPECT_EQ(form.events.size(), 1u);
  }
}

// A delivery may also run on the user-interface thread itself, here in the
// re-offer after the user disables the collector. The dispatcher thread goes
// on taking bytes meanwhile and may move the buffer: the handler's bytes are
// the packet's own copy.
TEST_F(HandOver, ADeliveryOnTheUserInterfaceThreadKeepsItsBytesWhileTheBufferMoves) {
  const std::string rmc = "$GPRMC,000000,A*00\r\n";
  form.baud->SetEndString("#");
  feeder->Send("!PAIS,BAUD,1 " + rmc);
  ASSERT_TRUE(handOver.WaitFor([&] { return feeder->Idle(); }));
  ASSERT_EQ(form.Manager()->Collector(), form.baud);

  std::string seen;
  std::int32_t capacityInHandler = 0;
  form.gprmc->OnPacket = [&](port::TComponent*, const std::uint8_t* data, int size) {
    feeder->Send(std::string(port::kRingSize, 'x'));  // one more step of buffer
    ASSERT_TRUE(testsupport::Eventually([&] { return feeder->Idle(); }));
    capacityInHandler = form.Manager()->BufferCapacity();
    seen.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
  };
  form.baud->SetEnabled(false);
  EXPECT_GT(capacityInHandler, packet::kBufferStep) << "the buffer did not move";
  EXPECT_EQ(seen, rmc);
  EXPECT_EQ(form.events, (std::vector<TEvent>{{"gprmc", "packet", rmc}}));
}

// Data streams into a real port on a pseudo-terminal while the user-interface
// side enables and disables, changes end strings, rebinds and reopens.
TEST(Stress, UserInterfaceOperationsWhileDataStreams) {
  TTestHandOver handOver;
  testsupport::TPty pty;
  testsupport::TScopedPortMap map(testsupport::PortMapText({{7, pty.SlavePath()}}));

  port::TComponent owner{nullptr};
  auto* p = new port::TComPort(&owner);
  p->SetComNumber(7);
  p->SetBaud(4800);
  std::vector<std::string> bad;
  int packets = 0;
  auto make = [&](const std::string& start) {
    auto* d = new packet::TDataPacket(&owner);
    ConfigureMainDetector(*d, start);
    d->SetComPort(p);
    d->SetEnabled(true);
    d->OnStringPacket = [&, start](port::TComponent*, const std::string& s) {
      ++packets;
      if (s.compare(0, start.size(), start) != 0 || s.back() != '\n') bad.push_back(s);
    };
    return d;
  };
  auto* baud = make("!PAIS,BAUD");
  auto* rmc = make("$GPRMC,000000");
  p->SetOpen(true);

  auto writer = std::make_unique<testsupport::TRepeatingWriter>(
      pty, kPais + "$GPRMC,000000,V*53\r\n!AIVDM,1,1,,A,15M67FC000G?ufbE`FepT@3n00Sa,0*5C\r\n",
      std::chrono::microseconds(200));

  std::mt19937 rng(7);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < until) {
    handOver.ServePending();
    handOver.RunPosted();
    switch (rng() % 8) {
      case 0: baud->SetEnabled(!baud->Enabled()); break;
      case 1: rmc->SetEnabled(!rmc->Enabled()); break;
      case 2: rmc->SetEndString(rng() % 2 ? "\r\n" : "\n"); break;
      case 3: p->SetOpen(false); p->SetOpen(true); break;
      case 4: rmc->SetComPort(rmc->ComPort() ? nullptr : p); break;
      default: std::this_thread::sleep_for(std::chrono::milliseconds(1)); break;
    }
  }
  p->SetOpen(false);
  writer.reset();
  EXPECT_TRUE(bad.empty()) << bad.size() << " malformed, first: " << bad.front();
  EXPECT_GT(packets, 0);
}

}  // namespace
}  // namespace packettest
