// Arming: the checks and their order, what a failing detector leaves behind,
// arming with the port closed, while loading, and on binding.
#include <gtest/gtest.h>

#include "packet/PacketErrors.h"
#include "packet/PacketManagerList.h"
#include "tests/packet/PacketTestSupport.h"

namespace packettest {
namespace {

using packet::ecPacketSize;
using packet::ecString;
using packet::scAnyData;
using packet::scString;

// One row of settings and the error it must raise. The first five fields go to the setters of one
// detector; code and message are compared with the exception.
struct TCheckCase {
  packet::TPacketStartCond start;
  const char* startString;
  packet::TPacketEndSet end;
  const char* endString;
  int packetSize;
  int code;
  const char* message;
};

// A new detector is off, and its start condition is a string that is still empty, so enabling it
// untouched on an open port fails with -5501.
TEST(Detector, DefaultsAtCreation) {
  port::TComponent owner{nullptr};
  auto* d = new packet::TDataPacket(&owner);
  EXPECT_FALSE(d->Enabled());
  EXPECT_TRUE(d->AutoEnable());
  EXPECT_EQ(d->StartCond(), scString);
  EXPECT_TRUE(d->EndCond().Empty());
  EXPECT_EQ(d->StartString(), "");
  EXPECT_EQ(d->EndString(), "");
  EXPECT_TRUE(d->IgnoreCase());
  EXPECT_EQ(d->ComPort(), nullptr);
  EXPECT_EQ(d->PacketSize(), 0);
  EXPECT_TRUE(d->IncludeStrings());
  EXPECT_EQ(d->TimeOut(), 2184);
  EXPECT_EQ(d->State(), packet::dsIdle);
}

TEST(ArmingChecks, RaiseTheFirstFailingCheckAndLeaveTheDetectorDisabled) {
  // The rows run by code from -5501 to -5505, except the last. With "ABC" and size 2 the packet
  // could not hold its own start, hence -5502; "A\?" is three characters as written and is refused
  // at size 2 too. A negative size gets the same error as zero. The last row has both strings
  // empty and gets the start string's code.
  const TCheckCase cases[] = {
      {scString, "", {ecString}, "", 0, -5501, "Start string is empty"},
      {scString, "\\", {ecString}, "\r\n", 0, -5501, "Start string is empty"},  // compiles to nothing
      {scString, "ABC", {ecPacketSize}, "", 2, -5502, "Packet size cannot be smaller than start string"},
      {scString, "A\\?", {ecPacketSize}, "", 2, -5502, "Packet size cannot be smaller than start string"},
      {scAnyData, "", {}, "", 0, -5503, "CharCount packets must have an end-condition"},
      {scString, "A", {ecString}, "", 0, -5504, "End string is empty"},
      {scAnyData, "", {ecString}, "\\", 0, -5504, "End string is empty"},
      {scAnyData, "", {ecPacketSize}, "", 0, -5505, "Packet size cannot be zero"},
      {scAnyData, "", {ecPacketSize}, "", -3, -5505, "Packet size cannot be zero"},
      {scString, "", {ecString}, "", 0, -5501, "Start string is empty"},  // first check wins
  };
  for (const auto& c : cases) {
    TForm form;
    // The port is opened first because the checks run only while it is open; with a closed port
    // SetEnabled(true) would return without an exception.
    form.port->SetOpen(true);
    auto* d = form.AddDetector("d");
    d->SetStartCond(c.start);
    d->SetStartString(c.startString);
    d->SetEndCond(c.end);
    d->SetEndString(c.endString);
    d->SetPacketSize(c.packetSize);
    try {
      // The setters above accept bad values while the detector is disabled; the exception comes
      // from this call.
      d->SetEnabled(true);
      ADD_FAILURE() << "no exception for " << c.code;
    } catch (const packet::EInvalidProperty& e) {
      EXPECT_EQ(e.Code(), c.code);
      EXPECT_STREQ(e.what(), c.message);
      // Settled at compile time: code that catches the port layer's exception also catches packet
      // errors.
      static_assert(std::is_base_of_v<port::ESerialException, packet::EPacket>);
    }
    // SetEnabled(true) must undo itself when it throws, or the detector would claim to be on
    // without being armed.
    EXPECT_FALSE(d->Enabled());
    EXPECT_EQ(d->State(), packet::dsIdle);
    EXPECT_EQ(form.Manager()->Collector(), nullptr);
  }
}

// An any-data detector that fails its end-string check must not become the
// collector: the other detector still sees its packet and nothing times out.
TEST(ArmingChecks, AFailingDetectorLeavesNoTrace) {
  TForm form;
  form.port->SetOpen(true);
  auto* baud = form.AddDetector("baud");
  ConfigureMainDetector(*baud, "!PAIS,BAUD");
  baud->SetEnabled(true);
  auto* any = form.AddDetector("any");
  any->SetStartCond(scAnyData);
  any->SetEndCond({ecString});
  // The end string was left empty, so the end-string check fails, although an any-data start needs
  // no string of its own.
  EXPECT_THROW(any->SetEnabled(true), packet::EInvalidProperty);
  EXPECT_EQ(form.Manager()->Collector(), nullptr);
  EXPECT_EQ(baud->State(), packet::dsWaiting);

  Feed(*form.port, "!PAIS,BAUD\r\n");
  // Time is moved on before another pass, so that a time-out left behind by the failed arming
  // would add an event and break the exact comparison below.
  form.clock.Advance(3000 * port::kTickMs);
  Pass(*form.port);
  EXPECT_EQ(form.events, (std::vector<TEvent>{{"baud", "packet", "!PAIS,BAUD\r\n"}}));
}

TEST(Arming, WithThePortClosedNothingIsCheckedUntilItOpens) {
  TForm form;
  auto* bad = form.AddDetector("bad");
  bad->SetEnabled(true);  // empty start string, port closed
  EXPECT_TRUE(bad->Enabled());
  EXPECT_EQ(bad->State(), packet::dsIdle);
  auto* good = form.AddDetector("good");
  ConfigureMainDetector(*good, "!PAIS,BAUD");
  good->SetEnabled(true);
  try {
    form.port->SetOpen(true);
    ADD_FAILURE() << "opening did not raise";
  } catch (const packet::EInvalidProperty& e) {
    EXPECT_EQ(e.Code(), -5501);
  }
  EXPECT_FALSE(form.port->Open());  // the port layer closes a failed opening
  // Unlike a failed SetEnabled on an open port, a failed opening leaves Enabled set; only the
  // state shows that the detector is not armed.
  EXPECT_TRUE(bad->Enabled());
  EXPECT_EQ(bad->State(), packet::dsIdle);
}

TEST(Arming, EndSettingsReArmAnEnabledDetector) {
  TForm form;
  form.port->SetOpen(true);
  auto* d = form.AddDetector("d");
  ConfigureMainDetector(*d, "<");
  d->SetEnabled(true);
  d->SetEndString(">");
  // The line end in the middle shows that the new end string is in force: with the old one the
  // packet would have ended before the '>'.
  Feed(*form.port, "<a\r\n>");
  EXPECT_EQ(form.events, (std::vector<TEvent>{{"d", "packet", "<a\r\n>"}}));
  // Changing the end string of an enabled detector arms it again and so runs the checks. The empty
  // string is stored and then refused, which leaves the detector disabled with the new value in
  // place.
  EXPECT_THROW(d->SetEndString(""), packet::EInvalidProperty);
  EXPECT_FALSE(d->Enabled());
  EXPECT_EQ(d->EndString(), "");
}

TEST(Arming, ClosingAndReopeningKeepsEnabledAndArmsAgain) {
  TForm form;
  form.AddMainDetectors();
  form.port->SetOpen(true);
  Feed(*form.port, "!PAIS,BAUD,1");  // collecting
  form.port->SetOpen(false);
  EXPECT_EQ(form.baud->State(), packet::dsIdle);
  EXPECT_TRUE(form.baud->Enabled());
  // The twelve bytes of the unfinished packet go with the closing, so they cannot join data from
  // the next opening.
  EXPECT_EQ(form.Manager()->BufferLength(), 0);
  form.port->SetOpen(true);
  EXPECT_EQ(form.baud->State(), packet::dsWaiting);
  EXPECT_EQ(form.gprmc->State(), packet::dsWaiting);
  // The leading line end would complete the old packet if its start had survived; the single GPRMC
  // event shows that it did not.
  Feed(*form.port, "\r\n$GPRMC,000000\r\n");  // the old start is gone
  EXPECT_EQ(form.events, (std::vector<TEvent>{{"gprmc", "packet", "$GPRMC,000000\r\n"}}));
}

TEST(Arming, BindingAnEnabledDetectorToAnOpenPortDoesNotArmIt) {
  TForm form;
  form.port->SetOpen(true);
  auto* d = new packet::TDataPacket(&form.owner);
  ConfigureMainDetector(*d, "!PAIS,BAUD");
  d->SetEnabled(true);
  d->SetComPort(form.port);
  EXPECT_EQ(d->State(), packet::dsIdle);
  // Binding did not arm the detector, so it is switched off and on again with the port in place.
  d->SetEnabled(false);
  d->SetEnabled(true);
  EXPECT_EQ(d->State(), packet::dsWaiting);
}

TEST(Arming, WhileLoadingItWaitsForTheFormToBeLoaded) {
  TForm form;
  form.owner.BeginLoad();
  auto* d = form.AddDetector("d");
  d->SetEnabled(true);  // an empty start string: would raise if checked now
  // Settings may follow Enabled during loading; what counts is their value when EndLoad opens the
  // port and the detector is armed.
  ConfigureMainDetector(*d, "!PAIS,BAUD");
  form.port->SetOpen(true);  // recorded; opens when loading ends
  EXPECT_EQ(d->State(), packet::dsIdle);
  form.owner.EndLoad();
  EXPECT_TRUE(form.port->Open());
  EXPECT_EQ(d->State(), packet::dsWaiting);
  Feed(*form.port, "!PAIS,BAUD\r\n");
  EXPECT_EQ(form.events.size(), 1u);
}

// A port whose opening after loading failed: the manager does not count as
// active, so the next opening attaches it and its detectors get data.
TEST(Arming, AfterAFailedOpeningWhileLoadingTheNextOpeningDeliversData) {
  // Declared before owner, so it is destroyed after it and is still there while the components go.
  port::TManualClock clock;
  port::TComponent owner{nullptr};
  owner.BeginLoad();
  auto* p = new TFakePort(&owner);
  p->SetClock(clock);
  p->failToOpen = true;
  p->SetOpen(true);  // recorded; tried when loading ends
  auto* d = new packet::TDataPacket(&owner);
  ConfigureMainDetector(*d, "!PAIS,BAUD");
  d->SetEnabled(true);
  d->SetComPort(p);
  std::vector<std::string> packets;
  d->OnStringPacket = [&](port::TComponent*, const std::string& s) { packets.push_back(s); };
  // EndLoad does not throw when the port fails to open: the error's text goes to stderr, which is
  // captured here to check it.
  testing::internal::CaptureStderr();
  owner.EndLoad();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("the test's device is not there"), std::string::npos);
  ASSERT_FALSE(p->Open());
  auto* m = packet::PacketManagers().FindByPort(p);
  EXPECT_FALSE(m->Active());

  p->failToOpen = false;
  p->SetOpen(true);
  EXPECT_TRUE(m->Active());
  EXPECT_EQ(d->State(), packet::dsWaiting);
  Feed(*p, "!PAIS,BAUD,4800\r\n");
  EXPECT_EQ(packets, std::vector<std::string>{"!PAIS,BAUD,4800\r\n"});
}

// A port component placed on the form later binds the detectors that have
// no port; a detector with a port keeps it.
TEST(Binding, APortPlacedOnTheFormLaterBindsTheDetectorsWithoutOne) {
  port::TComponent owner{nullptr};
  auto* first = new TFakePort(&owner);
  auto* bound = new packet::TDataPacket(&owner);
  bound->SetComPort(first);
  auto* loose = new packet::TDataPacket(&owner);
  new port::TComponent(&owner);  // not a port: binds nothing
  EXPECT_EQ(loose->ComPort(), nullptr);
  // Creating the port with the same owner is enough; SetComPort is not called for the loose
  // detector.
  auto* second = new TFakePort(&owner);
  EXPECT_EQ(loose->ComPort(), second);
  EXPECT_EQ(bound->ComPort(), first);
  EXPECT_EQ(packet::PacketManagers().FindByPort(second)->Detectors(), std::vector<packet::TDataPacket*>{loose});
}

TEST(Binding, OneManagerPerPortReleasedWithTheLastDetector) {
  // The manager list is shared by the whole process, so counts are compared with the one at the
  // start and not with zero.
  const auto before = packet::PacketManagers().Count();
  {
    TForm form;
    auto* a = form.AddDetector("a");
    auto* b = form.AddDetector("b");
    EXPECT_EQ(packet::PacketManagers().Count(), before + 1);
    EXPECT_EQ(form.Manager()->Detectors(), (std::vector<packet::TDataPacket*>{a, b}));
    a->SetComPort(nullptr);
    b->SetComPort(nullptr);
    // Without a hand-over the release happens at once.
    EXPECT_EQ(packet::PacketManagers().Count(), before);
    // The earlier manager is already released, so this binding has to make a new one.
    b->SetComPort(form.port);
    EXPECT_EQ(packet::PacketManagers().Count(), before + 1);
  }
  // The form went away with b still bound, and its destruction must release the manager too.
  EXPECT_EQ(packet::PacketManagers().Count(), before);
}

TEST(Binding, TheLastDetectorLeavingPostsOneReleaseThatARebindingCancels) {
  // While this object exists a release is posted and waits for RunPosted; without it the release
  // happens within SetComPort.
  TTestHandOver handOver;
  TForm form;
  auto* d = form.AddDetector("d");
  auto* m = form.Manager();
  d->SetComPort(nullptr);
  EXPECT_EQ(handOver.PostCount(), 1);
  d->SetComPort(form.port);
  // Rebinding finds the manager that is waiting for its release and uses it again, so the pointer
  // is the same.
  EXPECT_EQ(form.Manager(), m);
  handOver.RunPosted();
  EXPECT_EQ(form.Manager(), m);  // still in use: kept
  d->SetComPort(nullptr);
  // PostCount is a running total: the first leaving made it 1 and this one makes it 2, so the
  // rebinding in between posted nothing.
  EXPECT_EQ(handOver.PostCount(), 2);
  handOver.RunPosted();
  EXPECT_EQ(form.Manager(), nullptr);
}

// The port is deleted while the detector still refers to it; the detector has to drop it, or
// ComPort() would return a pointer to a destroyed object.
TEST(Binding, APortComponentGoingAwayUnbindsItsDetectors) {
  TForm form;
  auto* d = form.AddDetector("d");
  delete form.port;
  EXPECT_EQ(d->ComPort(), nullptr);
  EXPECT_EQ(packet::PacketManagers().FindByPort(form.port), nullptr);
}

}  // namespace
}  // namespace packettest
