// The port's front end on a device that does nothing: opening, closing,
// users, events, the prompt and destruction.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "port/ComPort.h"
#include "port/SerialException.h"

namespace port {
namespace {

// Runs the port's opening and closing logic against a device that only counts calls and can be
// told to refuse. Tests register users and handlers that append short strings to a shared list,
// drive the port through SetOpen, then compare the list, the counters and the port's state. A user
// receives code 0 after opening, 1 before closing, 2 after closing and 3 on destruction. The
// destructor has to close the port itself: once it has finished, a virtual call no longer reaches
// this class's CloseDevice.
class TQuietPort : public TCustomComPort {
public:
  using TCustomComPort::TCustomComPort;
  ~TQuietPort() override {
    BeginDestroy();
    SetOpen(false);
  }

  bool failOpen = false;
  int deviceOpens = 0;
  int deviceCloses = 0;

protected:
  void OpenDevice(TComDispatcher&) override {
    // Throws before the counter moves, so deviceOpens counts successful openings only.
    if (failOpen) throw EOpenFailed("quiet: refused");
    ++deviceOpens;
  }
  void CloseDevice() noexcept override { ++deviceCloses; }
};

class CustomComPortTest : public ::testing::Test {
protected:
  std::vector<std::string> events;  // outlives the port: users write here as it goes
  TComponent owner{nullptr};
  // The owner deletes the port when the fixture goes, so tests don't have to. Members are
  // destroyed in reverse order, which means closing notices sent at that point still find the
  // events list alive.
  TQuietPort* port = new TQuietPort(&owner);

  // The prompt is set globally, and the tests' prompts capture their locals by reference. Left in
  // place, one would refer to dead variables in the next test.
  void TearDown() override { SetPortPrompt(nullptr); }
};

TEST_F(CustomComPortTest, DefaultsAreTheComponentsOwn) {
  EXPECT_EQ(port->Baud(), 19200);
  EXPECT_EQ(port->DataBits(), 8);
  EXPECT_EQ(port->Parity(), pNone);
  EXPECT_EQ(port->StopBits(), sbOneStopBit);
  EXPECT_EQ(port->HWFlowOptions(), 0u);
  EXPECT_EQ(port->SWFlowOptions(), swfNone);
  EXPECT_TRUE(port->DTR());
  EXPECT_TRUE(port->RTS());
  EXPECT_EQ(port->InSize(), 4096);
  EXPECT_EQ(port->OutSize(), 4096);
  EXPECT_TRUE(port->AutoOpen());
  EXPECT_TRUE(port->PromptForPort());
  EXPECT_EQ(port->ComNumber(), 0);
  EXPECT_FALSE(port->Open());
  EXPECT_EQ(port->TapiMode(), tmAuto);
  EXPECT_EQ(port->Tracing(), tlOff);
  EXPECT_EQ(port->Logging(), tlOff);
  EXPECT_FALSE(port->RS485Mode());
  EXPECT_EQ(port->Dispatcher(), nullptr);
}

TEST_F(CustomComPortTest, UsersHearOpenedLastFirstAndClosingClosedInOrder) {
  int a = 0, b = 0;
  port->AddPortUser(&a, [&](TCustomComPort& p, int code) {
    events.push_back("a:" + std::to_string(code) + (p.Dispatcher() ? "+d" : ""));
  });
  port->AddPortUser(&b, [&](TCustomComPort& p, int code) {
    events.push_back("b:" + std::to_string(code) + (p.Dispatcher() ? "+d" : ""));
  });
  port->OnPortOpen = [&](TComponent*) { events.push_back("OnPortOpen"); };
  port->OnPortClose = [&](TComponent*) { events.push_back("OnPortClose"); };
  port->SetComNumber(3);

  port->SetOpen(true);
  EXPECT_TRUE(port->Open());
  port->SetOpen(true);  // already open: nothing
  port->SetOpen(false);
  port->SetOpen(false);  // already closed: nothing
  EXPECT_FALSE(port->Open());
  // The "+d" mark means the dispatcher existed during the call: users can still reach it at codes
  // 0 and 1, but it is gone at code 2. b registered last and so hears the opening first, while
  // both closing rounds start with a.
  EXPECT_EQ(events, (std::vector<std::string>{"b:0+d", "a:0+d", "OnPortOpen", "a:1+d", "b:1+d", "a:2", "b:2",
                                              "OnPortClose"}));
  EXPECT_EQ(port->deviceOpens, 1);
  EXPECT_EQ(port->deviceCloses, 1);

  // Removed users hear nothing more; reopening works at once.
  port->RemovePortUser(&a);
  events.clear();
  port->SetOpen(true);
  EXPECT_EQ(events, (std::vector<std::string>{"b:0+d", "OnPortOpen"}));
}

TEST_F(CustomComPortTest, FailedDeviceOpenLeavesThePortClosedAndUsersUntold) {
  int user = 0;
  port->AddPortUser(&user, [&](TCustomComPort&, int code) { events.push_back(std::to_string(code)); });
  port->SetComNumber(4);
  port->failOpen = true;
  // The device is refused before any user hears code 0, so no closing codes are owed either. The
  // chosen number 4 survives, and a later attempt needs no new choice.
  EXPECT_THROW(port->SetOpen(true), EOpenFailed);
  EXPECT_FALSE(port->Open());
  EXPECT_EQ(port->Dispatcher(), nullptr);
  EXPECT_EQ(port->ComNumber(), 4);
  EXPECT_TRUE(events.empty());
}

TEST_F(CustomComPortTest, UserFailingOnOpenedClosesThePortAndTheFailureReachesTheOpener) {
  int user = 0;
  port->AddPortUser(&user, [&](TCustomComPort&, int code) {
    events.push_back(std::to_string(code));
    if (code == kPortOpened) throw std::runtime_error("arming check failed");
  });
  port->SetComNumber(1);
  EXPECT_THROW(port->SetOpen(true), std::runtime_error);
  EXPECT_FALSE(port->Open());
  EXPECT_EQ(port->deviceCloses, 1);
  // The user that threw on code 0 still receives 1 and 2: the opening is undone by a full close,
  // device included, before the exception leaves SetOpen.
  EXPECT_EQ(events, (std::vector<std::string>{"0", "1", "2"}));
}

TEST_F(CustomComPortTest, ClosingNeverRaisesAndReportsFailingUsers) {
  int user = 0;
  port->AddPortUser(&user, [](TCustomComPort&, int code) {
    // Throws on both closing codes, 1 and 2. Together with the throwing OnPortClose handler this
    // covers each callback made on the way down, and none of them may stop the port from closing.
    if (code != kPortOpened) throw std::runtime_error("user fault");
  });
  port->OnPortClose = [](TComponent*) { throw std::runtime_error("handler fault"); };
  port->SetComNumber(1);
  port->SetOpen(true);
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW(port->SetOpen(false));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(port->Open());
  EXPECT_NE(err.find("user fault"), std::string::npos);
  EXPECT_NE(err.find("handler fault"), std::string::npos);
}

TEST_F(CustomComPortTest, PortNumberZeroAsksThePrompt) {
  struct TCase {
    int answer;
    const char* expected;
  };
  // A prompt answer of -1 means nothing was chosen, 0 is rejected as a number, and 7 is taken and
  // opened. Only the last one changes ComNumber; after a failure it stays 0, so the next opening
  // asks again.
  for (const TCase& c : {TCase{-1, "ENoPortSelected"}, TCase{0, "EConvertError"}, TCase{7, "open"}}) {
    port->SetOpen(false);
    port->SetComNumber(0);
    SetPortPrompt([&] { return c.answer; });
    std::string outcome;
    try {
      port->SetOpen(true);
      outcome = "open";
    } catch (const ENoPortSelected& e) {
      outcome = "ENoPortSelected";
      EXPECT_EQ(e.Code(), ecNoPortSelected);
    } catch (const EConvertError&) {
      outcome = "EConvertError";
    }
    EXPECT_EQ(outcome, c.expected) << "prompt answered " << c.answer;
    EXPECT_EQ(port->Open(), c.answer > 0);
    EXPECT_EQ(port->ComNumber(), c.answer > 0 ? c.answer : 0);
  }
}

TEST_F(CustomComPortTest, WithoutAPromptNumberZeroIsNotSelected) {
  // No prompt is installed here. While prompting is enabled, number 0 counts as a choice not made;
  // with prompting switched off, the same 0 is a bad id.
  EXPECT_THROW(port->SetOpen(true), ENoPortSelected);
  port->SetPromptForPort(false);
  EXPECT_THROW(port->SetOpen(true), EBadId);
}

TEST_F(CustomComPortTest, PromptIsNotAskedWhenANumberIsSet) {
  bool asked = false;
  SetPortPrompt([&] {
    asked = true;
    return -1;
  });
  port->SetComNumber(2);
  port->SetOpen(true);
  EXPECT_FALSE(asked);
}

TEST_F(CustomComPortTest, DestructionClosesThenTellsUsersItIsGoingAway) {
  int user = 0;
  port->AddPortUser(&user, [&](TCustomComPort& p, int code) {
    events.push_back(std::to_string(code));
    // A user dropping its registration while the port goes away is ignored.
    if (code == kPortDestroying) p.RemovePortUser(&user);
  });
  port->SetComNumber(1);
  port->SetOpen(true);
  // Drops the 0 from opening, leaving only what destruction sends.
  events.clear();
  delete port;
  EXPECT_EQ(events, (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(CustomComPortTest, OpenDuringLoadingWaitsForLoaded) {
  TComponent form(nullptr);
  form.BeginLoad();
  auto* loading = new TQuietPort(&form);
  loading->SetComNumber(1);
  loading->SetOpen(true);
  // While its owner is loading, the port only remembers the request: Open already answers true
  // although there is no dispatcher and the device is untouched. EndLoad then performs the real
  // opening, so code that needs the dispatcher can't rely on Open alone.
  EXPECT_TRUE(loading->Open());
  EXPECT_EQ(loading->Dispatcher(), nullptr);
  EXPECT_EQ(loading->deviceOpens, 0);
  form.EndLoad();
  EXPECT_EQ(loading->deviceOpens, 1);
  EXPECT_NE(loading->Dispatcher(), nullptr);
}

TEST_F(CustomComPortTest, LoggingSettingSwitchesTheDispatchLogOn) {
  port->SetComNumber(1);
  port->SetOpen(true);
  EXPECT_FALSE(port->Dispatcher()->Logging());
  port->SetOpen(false);
  // Set while the port is closed; the opening that follows creates a dispatcher with its log on.
  port->SetLogging(tlOn);
  port->SetOpen(true);
  EXPECT_TRUE(port->Dispatcher()->Logging());
}

TEST_F(CustomComPortTest, ClosingDropsUndeliveredBytes) {
  port->SetComNumber(1);
  port->SetOpen(true);
  const std::uint8_t bytes[] = {1, 2, 3};
  // Nobody reads these three bytes. Had they survived the close, the free space after reopening
  // would be kRingSize - 3.
  port->Dispatcher()->Receive(bytes, 3);
  port->SetOpen(false);
  port->SetOpen(true);
  EXPECT_EQ(port->Dispatcher()->RingFree(), kRingSize);
}

}  // namespace
}  // namespace port
