// Deliveries and time-outs as events: handler order and failures, what a
// handler may change meanwhile, collections that end early, detectors that
// leave, the time-out, and the dispatch log.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "packet/PacketErrors.h"
#include "packet/PacketManagerList.h"
#include "tests/packet/PacketTestSupport.h"

namespace packettest {
namespace {

const std::string kShortRmc = "$GPRMC,000000,V*53\r\n";

// Records what reaches the application's exception handler.
class TAppFailures {
public:
  TAppFailures() {
    packet::SetApplicationExceptionHandler([this](const void* sender, std::exception_ptr e) {
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& x) {
        messages.emplace_back(x.what());
        senders.push_back(sender);
      }
    });
  }
  ~TAppFailures() { packet::SetApplicationExceptionHandler({}); }
  std::vector<std::string> messages;
  std::vector<const void*> senders;
};

class Events : public ::testing::Test {
protected:
  void SetUp() override {
    form.AddMainDetectors();
    form.port->SetOpen(true);
  }
  TForm form;
  TAppFailures failures;
};

TEST_F(Events, OnPacketComesBeforeOnStringPacketAndItsExceptionSkipsOnlyThatPacket) {
  std::vector<std::string> calls;
  int packets = 0;
  form.baud->OnPacket = [&](port::TComponent*, const std::uint8_t*, int size) {
    calls.push_back("packet " + std::to_string(size));
    if (++packets == 1) throw std::runtime_error("handler failed");
  };
  form.baud->OnStringPacket = [&](port::TComponent*, const std::string& s) { calls.push_back("string " + s); };
  Feed(*form.port, kPais + kPais);
  EXPECT_EQ(calls, (std::vector<std::string>{"packet 18", "packet 18", "string " + kPais}));
  EXPECT_EQ(failures.messages, (std::vector<std::string>{"handler failed"}));
  EXPECT_EQ(failures.senders, (std::vector<const void*>{form.baud}));
}

TEST_F(Events, WithoutAutoEnableTheDetectorIsDisabledAfterItsPacket) {
  form.baud->SetAutoEnable(false);
  Feed(*form.port, kPais + kPais);
  EXPECT_EQ(form.events.size(), 1u);
  EXPECT_FALSE(form.baud->Enabled());
  EXPECT_EQ(form.baud->State(), packet::dsIdle);
}

TEST_F(Events, AHandlerChangingADetectorGetsItsArmingDeferredToTheEventsEnd) {
  form.baud->OnStringPacket = [&](port::TComponent*, const std::string&) {
    form.gprmc->SetEndString("*");
    EXPECT_EQ(form.gprmc->State(), packet::dsIdle);  // not re-entered
    form.events.push_back({"baud", "packet", ""});
  };
  Feed(*form.port, kPais + "$GPRMC,000000,x*53\r\n");
  ASSERT_EQ(form.events.size(), 2u);
  EXPECT_EQ(form.events[1].data, "$GPRMC,000000,x*");
  EXPECT_EQ(form.gprmc->State(), packet::dsWaiting);
}

// An arming failure at the end of an event: that detector ends up idle and
// disabled, the application hears of it, the rest carry on and the bytes
// after the packet are still offered.
TEST_F(Events, AnArmingFailureAtTheEventsEndStopsOnlyThatDetector) {
  auto* third = form.AddDetector("third");
  ConfigureMainDetector(*third, "!AIVDM");
  third->SetEnabled(true);
  form.baud->OnStringPacket = [&](port::TComponent*, const std::string&) {
    form.gprmc->SetStartString("");  // plain: checked at the next arming
  };
  Feed(*form.port, kPais + "!AIVDM,1\r\n");
  EXPECT_FALSE(form.gprmc->Enabled());
  EXPECT_EQ(form.gprmc->State(), packet::dsIdle);
  EXPECT_EQ(failures.messages, (std::vector<std::string>{"Start string is empty"}));
  EXPECT_TRUE(form.baud->Enabled());
  EXPECT_EQ(form.events, (std::vector<TEvent>{{"third", "packet", "!AIVDM,1\r\n"}}));
}

// Disabling the collector ends its collection: the buffer, its bytes
// included, goes to the others at once, and it does not take part.
TEST_F(Events, DisablingTheCollectorOffersItsBytesToTheOthers) {
  Feed(*form.port, "!PAIS,BAUD,1 " + kShortRmc.substr(0, 10));
  ASSERT_EQ(form.Manager()->Collector(), form.baud);
  form.baud->SetEnabled(false);
  EXPECT_EQ(form.Manager()->Collector(), nullptr);
  EXPECT_EQ(form.baud->State(), packet::dsIdle);
  EXPECT_EQ(form.gprmc->State(), packet::dsWaiting);
  Feed(*form.port, kShortRmc.substr(10));
  EXPECT_EQ(form.events, (std::vector<TEvent>{{"gprmc", "packet", kShortRmc}}));
}

// The timer of a collection that ended never fires.
TEST_F(Events, DestroyingTheCollectorEndsItsCollectionAndStopsItsTimer) {
  Feed(*form.port, "!PAIS,BAUD,1 " + kShortRmc.substr(0, 10));
  ASSERT_EQ(form.Manager()->Collector(), form.baud);
  delete form.baud;
  EXPECT_EQ(form.Manager()->Collector(), nullptr);
  Feed(*form.port, kShortRmc.substr(10));
  form.clock.Advance(3000 * port::kTickMs);
  Pass(*form.port);
  EXPECT_EQ(form.events, (std::vector<TEvent>{{"gprmc", "packet", kShortRmc}}));
}

TEST_F(Events, ADetectorDestroyedByItsOwnHandlerIsNotTouchedAgain) {
  TTestHandOver handOver;
  form.gprmc->SetComPort(nullptr);
  auto* manager = form.Manager();
  form.baud->OnPacket = [&](port::TComponent* sender, const std::uint8_t*, int) { delete sender; };
  Feed(*form.port, kPais + kPais);
  EXPECT_TRUE(form.events.empty());  // OnStringPacket of a destroyed detector is not called
  EXPECT_EQ(packet::PacketManagers().FindByPort(form.port), manager);
  // Left empty during the event: one release, posted when the event ended.
  EXPECT_EQ(handOver.PostCount(), 1);
  handOver.RunPosted();
  EXPECT_EQ(packet::PacketManagers().FindByPort(form.port), nullptr);
}

// A handler that unbinds its detector without destroying it: both events
// still run, and AutoEnable still applies, wherever the detector now is.
TEST_F(Events, ADetectorUnboundByItsOwnHandlerStillGetsBothEventsAndAutoEnable) {
  auto* other = new TFakePort(&form.owner);
  other->SetClock(form.clock);
  other->SetOpen(true);
  struct TRow {
    const char* name;
    std::function<void(packet::TDataPacket*)> rebind;
    port::TCustomComPort* boundTo;
    packet::TDetectorState state;
  };
  const TRow rows[] = {
      {"unbound", [](packet::TDataPacket* d) { d->SetComPort(nullptr); }, nullptr, packet::dsIdle},
      {"bound to the same port again",
       [&](packet::TDataPacket* d) {
         d->SetComPort(nullptr);
         d->SetComPort(form.port);
       },
       form.port, packet::dsWaiting},
      {"bound to another open port", [&](packet::TDataPacket* d) { d->SetComPort(other); }, other,
       packet::dsWaiting},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    form.events.clear();
    form.baud->SetComPort(form.port);
    form.baud->SetEnabled(false);
    form.baud->SetEnabled(true);
    std::vector<std::string> calls;
    form.baud->OnPacket = [&](port::TComponent* sender, const std::uint8_t*, int size) {
      calls.push_back("packet " + std::to_string(size));
      row.rebind(static_cast<packet::TDataPacket*>(sender));
    };
    Feed(*form.port, kPais);
    EXPECT_EQ(calls, std::vector<std::string>{"packet 18"});
    EXPECT_EQ(form.events, (std::vector<TEvent>{{"baud", "packet", kPais}}));
    EXPECT_EQ(form.baud->ComPort(), row.boundTo);
    EXPECT_TRUE(form.baud->Enabled());
    EXPECT_EQ(form.baud->State(), row.state);
    if (row.boundTo == nullptr) continue;
    // And it goes on finding packets where it is now.
    form.baud->OnPacket = nullptr;
    Feed(*row.boundTo, kPais);
    EXPECT_EQ(form.events.size(), 2u);
  }
  EXPECT_TRUE(failures.messages.empty());
}

// A release job that runs while an event is in progress does not post
// itself again (that would spin while a handler's box is open); the event's
// end posts it once.
TEST_F(Events, AReleaseArrivingDuringAnEventIsPostedOnceWhenItEnds) {
  TTestHandOver handOver;
  form.gprmc->SetComPort(nullptr);
  form.baud->SetComPort(nullptr);  // empty: a release is queued
  form.baud->SetComPort(form.port);
  form.baud->SetEnabled(false);
  form.baud->SetEnabled(true);
  ASSERT_EQ(handOver.PostCount(), 1);
  form.baud->OnStringPacket = [&](port::TComponent* sender, const std::string&) {
    static_cast<packet::TDataPacket*>(sender)->SetComPort(nullptr);  // empty again, inside the event
    EXPECT_EQ(handOver.RunPosted(), 1);  // the queued release finds the event running
    EXPECT_EQ(handOver.PostCount(), 1);
    EXPECT_NE(form.Manager(), nullptr);
  };
  Feed(*form.port, kPais);
  EXPECT_EQ(handOver.PostCount(), 2);
  handOver.RunPosted();
  EXPECT_EQ(form.Manager(), nullptr);
}

TEST_F(Events, ADetectorJoiningDuringTheEventKeepsTheManager) {
  TTestHandOver handOver;
  form.gprmc->SetComPort(nullptr);
  const int before = handOver.PostCount();
  form.baud->OnStringPacket = [&](port::TComponent* sender, const std::string&) {
    auto* d = static_cast<packet::TDataPacket*>(sender);
    d->SetComPort(nullptr);
    d->SetComPort(form.port);
  };
  Feed(*form.port, kPais);
  EXPECT_EQ(handOver.PostCount(), before);
  EXPECT_NE(form.Manager(), nullptr);
}

TEST_F(Events, TimeOutAfterItsTicksDisablesAndDropsEverything) {
  Feed(*form.port, "!PAIS,BAUD,no end");
  form.clock.Advance(2184 * port::kTickMs);
  Pass(*form.port);
  EXPECT_TRUE(form.events.empty());
  form.clock.Advance(1);
  Pass(*form.port);
  EXPECT_EQ(form.events, (std::vector<TEvent>{{"baud", "timeout", ""}}));
  EXPECT_FALSE(form.baud->Enabled());
  EXPECT_EQ(form.Manager()->BufferLength(), 0);
  EXPECT_EQ(form.gprmc->State(), packet::dsWaiting);
  form.port->SetOpen(false);
  form.port->SetOpen(true);
  EXPECT_FALSE(form.baud->Enabled());  // stays disabled across a reopen
  EXPECT_EQ(form.baud->State(), packet::dsIdle);
}

TEST_F(Events, ATriggerNoticeFromAnEndedCollectionDoesNotTimeOutTheNextOne) {
  Feed(*form.port, "!PAIS,BAUD,no end");
  form.clock.Advance(2185 * port::kTickMs);
  // The collection ends and a new one begins before the expired trigger's
  // notice is handled.
  form.baud->SetEnabled(false);
  form.baud->SetEnabled(true);
  Feed(*form.port, "!PAIS,BAUD,again");
  form.Manager()->NoticeHandler(port::kNoticeTimerTrigger, form.Manager()->TimerHandle(), 0);
  EXPECT_TRUE(form.events.empty());
  EXPECT_EQ(form.Manager()->Collector(), form.baud);
  form.clock.Advance(2185 * port::kTickMs);
  Pass(*form.port);
  EXPECT_EQ(form.events, (std::vector<TEvent>{{"baud", "timeout", ""}}));
}

TEST_F(Events, ZeroOrNegativeTimeOutIsNoLimit) {
  for (int ticks : {0, -5}) {
    form.baud->SetTimeOut(ticks);
    Feed(*form.port, "!PAIS,BAUD,no end");
    form.clock.Advance(100000 * port::kTickMs);
    Pass(*form.port);
    EXPECT_TRUE(form.events.empty()) << ticks;
    EXPECT_EQ(form.Manager()->Collector(), form.baud);
    form.baud->SetEnabled(false);
    form.baud->SetEnabled(true);
  }
}

TEST(DispatchLog, EntriesOfArmingDeliveryAndDisarming) {
  TForm form;
  form.port->SetLogging(port::tlOn);
  auto* d = form.AddDetector("Det");
  ConfigureMainDetector(*d, "<");
  d->SetEndString(">");
  d->SetEnabled(true);
  form.port->SetOpen(true);
  Feed(*form.port, "<a>");
  d->SetEnabled(false);
  std::vector<std::pair<int, std::string>> log;
  for (const auto& e : form.port->Dispatcher()->LogEntries()) {
    EXPECT_EQ(e.kind, port::kLogKindPacket);
    log.emplace_back(e.subCode, e.bytes);
  }
  const std::vector<std::pair<int, std::string>> expected = {
      {242, "Packet:Det"}, {247, "<"}, {250, "Packet:Det"}, {248, ">"},  // armed at opening
      {251, "Packet:Det"},                                              // start string found
      {249, "Packet:Det"}, {243, "Packet:Det"},                         // the event disarms
      {244, "Packet:Det"}, {244, "<a>"},                                // delivery
      {242, "Packet:Det"}, {247, "<"}, {250, "Packet:Det"}, {248, ">"},  // re-armed at the event's end
      {249, "Packet:Det"}, {243, "Packet:Det"},                         // disabled
  };
  EXPECT_EQ(log, expected);
}

}  // namespace
}  // namespace packettest
