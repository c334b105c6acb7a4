// The dispatcher driven by plain calls, on a manual clock, without a thread.
#include "port/ComDispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "port/SerialException.h"

namespace port {
namespace {

// Drives a dispatcher by hand: Receive puts bytes into its ring, the clock is moved by the test,
// and Pass gives the notices that are due to the registered handlers. Most tests register the
// fixture's recorder, which notes each notice and copies announced bytes, and then compare both
// records with what was expected. Two tests need more: removal during a notice uses a real second
// thread, and the sleep computation uses a clock that claims a thread can sleep on it.
struct TNotice {
  int notice;
  std::intptr_t parameter;
  bool operator==(const TNotice&) const = default;
};

class ComDispatcherTest : public ::testing::Test {
protected:
  // Declared before the dispatcher because that is constructed with it; members are built in the
  // order of declaration.
  TManualClock clock;
  TComDispatcher dispatcher{clock};
  std::vector<TNotice> notices;
  std::string copied;

  // Only stores the bytes. Handlers hear of them in the next Pass.
  void Receive(const std::string& bytes) {
    dispatcher.Receive(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
  }

  // A handler that records every notice and copies at most `take` of the
  // announced bytes (all of them when take is negative).
  void AddRecorder(int take = -1) {
    // The fixture's address is the key under which the recorder is registered.
    dispatcher.AddEventTrigger(this, [this, take](int notice, std::intptr_t parameter, std::intptr_t) {
      notices.push_back({notice, parameter});
      if (notice != kNoticeDataAvailable) return;
      // With take 3 and six bytes announced, three are copied now and the other three are left for
      // the next pass.
      const int count = take < 0 ? static_cast<int>(parameter) : std::min(take, static_cast<int>(parameter));
      std::string bytes(static_cast<std::size_t>(count), '\0');
      // A failed ASSERT leaves this handler only, not the test that called Pass, so the bytes are
      // then missing from the copied text as well.
      ASSERT_EQ(dispatcher.CopyUnread(reinterpret_cast<std::uint8_t*>(bytes.data()), count), count);
      copied += bytes;
    });
  }
};

TEST_F(ComDispatcherTest, DataNoticeAnnouncesUnreadBytesAndCopiedOnesLeaveTheRing) {
  AddRecorder();
  dispatcher.Pass();
  EXPECT_TRUE(notices.empty()) << "no notice without unread bytes";

  Receive("!PAIS,BAUD");
  dispatcher.Pass();
  Receive("\r\n");
  dispatcher.Pass();
  // Everything has been copied by now, so this pass must add no third notice.
  dispatcher.Pass();
  EXPECT_EQ(notices, (std::vector<TNotice>{{kNoticeDataAvailable, 10}, {kNoticeDataAvailable, 2}}));
  EXPECT_EQ(copied, "!PAIS,BAUD\r\n");
  EXPECT_EQ(dispatcher.RingFree(), kRingSize);
}

TEST_F(ComDispatcherTest, BytesNotCopiedAreAnnouncedAgain) {
  AddRecorder(3);
  Receive("abcdef");
  dispatcher.Pass();
  dispatcher.Pass();
  EXPECT_EQ(notices, (std::vector<TNotice>{{kNoticeDataAvailable, 6}, {kNoticeDataAvailable, 3}}));
  EXPECT_EQ(copied, "abcdef");
}

TEST_F(ComDispatcherTest, CopyOfMoreThanIsUnreadCopiesNothing) {
  int result = 0;
  std::uint8_t target[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  dispatcher.AddEventTrigger(this, [&](int, std::intptr_t parameter, std::intptr_t) {
    // Asks for four bytes when three are unread. The request is refused as a whole, without a
    // partial copy.
    result = dispatcher.CopyUnread(target, static_cast<int>(parameter) + 1);
  });
  Receive("abc");
  dispatcher.Pass();
  EXPECT_EQ(result, ecCopyFailed);
  EXPECT_EQ(target[0], 'x');
  EXPECT_EQ(dispatcher.RingFree(), kRingSize - 3) << "nothing was taken";
  EXPECT_THROW(RaiseIfError(result), EDispatcherError);
}

TEST_F(ComDispatcherTest, CopyOutsideANoticeFails) {
  // No Pass follows, so the bytes are in the ring but no notice is in progress, and the copy must
  // fail although enough bytes are there.
  Receive("abc");
  std::uint8_t target[3];
  EXPECT_EQ(dispatcher.CopyUnread(target, 3), ecCopyFailed);
}

TEST_F(ComDispatcherTest, RingHoldsAtMostItsSizeAndWrapsInOrder) {
  AddRecorder(5000);
  std::string stream;
  // The pattern repeats every 23 characters, so lost or swapped bytes show up in the final
  // comparison unless the shift is a multiple of 23.
  for (int i = 0; i < 6 * kRingSize; ++i) stream += static_cast<char>('a' + i % 23);
  // Offers 100 bytes too many. They are dropped, which is why the offset below starts at the
  // ring's size and sends them again.
  Receive(stream.substr(0, kRingSize + 100));
  EXPECT_EQ(dispatcher.RingFree(), 0) << "bytes beyond the ring's room are not taken";
  dispatcher.Pass();
  EXPECT_EQ(notices.front().parameter, kRingSize);
  // Refill as room frees up, so that both writing and copying wrap around.
  std::size_t offset = kRingSize;
  for (int round = 0; round < 6; ++round) {
    // Never offers more than fits, so that offset counts exactly the bytes the ring has taken.
    const auto room = static_cast<std::size_t>(std::min(4000, dispatcher.RingFree()));
    Receive(stream.substr(offset, room));
    offset += room;
    dispatcher.Pass();
  }
  while (dispatcher.RingFree() < kRingSize) dispatcher.Pass();
  // Proves that the rounds were enough: more than two rings' worth went in, so writing has passed
  // the ring's end.
  EXPECT_GT(offset, std::size_t{2 * kRingSize});
  EXPECT_EQ(copied.size(), offset);
  EXPECT_TRUE(copied == stream.substr(0, offset)) << "bytes lost or reordered";
}

TEST_F(ComDispatcherTest, HandlersRunInRegistrationOrderAndEachSeesTheOldestBytes) {
  std::vector<std::string> seen;
  int a = 0, b = 0;
  for (const void* key : {static_cast<const void*>(&a), static_cast<const void*>(&b)}) {
    dispatcher.AddEventTrigger(key, [&, key](int, std::intptr_t parameter, std::intptr_t) {
      std::string bytes(static_cast<std::size_t>(parameter), '\0');
      // Both handlers copy the same three bytes, because a copy starts at the oldest byte for each
      // handler and does not use up what the next one sees.
      dispatcher.CopyUnread(reinterpret_cast<std::uint8_t*>(bytes.data()), static_cast<int>(parameter));
      seen.push_back((key == &a ? "a:" : "b:") + bytes);
    });
  }
  Receive("xyz");
  dispatcher.Pass();
  EXPECT_EQ(seen, (std::vector<std::string>{"a:xyz", "b:xyz"}));
  // Two copies of three bytes free three bytes, not six.
  EXPECT_EQ(dispatcher.RingFree(), kRingSize);
}

TEST_F(ComDispatcherTest, RemovedHandlerGetsNoFurtherNotices) {
  int first = 0;
  int other = 0;
  int otherCalls = 0;
  // The first handler removes the second during a notice that already has
  // both in its list: the second must not be called (its owner may be gone).
  dispatcher.AddEventTrigger(&first, [&](int, std::intptr_t, std::intptr_t) { dispatcher.RemoveEventTrigger(&other); });
  dispatcher.AddEventTrigger(&other, [&](int, std::intptr_t, std::intptr_t) { ++otherCalls; });
  AddRecorder();
  Receive("a");
  dispatcher.Pass();
  EXPECT_EQ(otherCalls, 0);
  EXPECT_EQ(notices.size(), 1u) << "the handlers after it still run";
  // This handler was registered earlier and removes the key of the other on each notice. Left in
  // place, it would remove the handler added below before that one was ever called.
  dispatcher.RemoveEventTrigger(&first);

  // A handler may remove itself from inside its own notice.
  dispatcher.AddEventTrigger(&other, [&](int, std::intptr_t, std::intptr_t) {
    ++otherCalls;
    dispatcher.RemoveEventTrigger(&other);
  });
  Receive("b");
  dispatcher.Pass();
  Receive("c");
  dispatcher.Pass();
  // Called for "b" and no longer for "c".
  EXPECT_EQ(otherCalls, 1);
}

TEST_F(ComDispatcherTest, TimerTriggerFiresOnceAfterMoreThanItsTicks) {
  AddRecorder();
  const int handle = dispatcher.AddTimerTrigger();
  ASSERT_GT(handle, 0);
  clock.Advance(1000);
  dispatcher.Pass();
  EXPECT_TRUE(notices.empty()) << "a new trigger is stopped";

  ASSERT_EQ(dispatcher.SetTimerTrigger(handle, 2, true), 0);
  // A trigger falls due when more than its ticks have passed, so the notice comes one millisecond
  // after this point.
  clock.Advance(2 * kTickMs);
  dispatcher.Pass();
  EXPECT_TRUE(notices.empty()) << "exactly the ticks is not yet more";
  clock.Advance(1);
  dispatcher.Pass();
  // The trigger has fired and is not set again, so even a long wait brings no second notice.
  clock.Advance(1000);
  dispatcher.Pass();
  EXPECT_EQ(notices, (std::vector<TNotice>{{kNoticeTimerTrigger, handle}}));
}

TEST_F(ComDispatcherTest, StoppedOrRemovedTriggerDoesNotFire) {
  AddRecorder();
  const int stopped = dispatcher.AddTimerTrigger();
  const int removed = dispatcher.AddTimerTrigger();
  const int restarted = dispatcher.AddTimerTrigger();
  dispatcher.SetTimerTrigger(stopped, 1, true);
  dispatcher.SetTimerTrigger(removed, 1, true);
  dispatcher.SetTimerTrigger(restarted, 1, true);
  // One tick is 55 ms, so none of the three is due yet. After the next 50 ms the restarted one is
  // 100 ms from its first start but only 50 from its second; the last 10 ms bring it to 60, past
  // its tick.
  clock.Advance(50);
  EXPECT_EQ(dispatcher.SetTimerTrigger(stopped, 0, false), 0);
  EXPECT_EQ(dispatcher.RemoveTimerTrigger(removed), 0);
  EXPECT_EQ(dispatcher.SetTimerTrigger(restarted, 1, true), 0) << "setting again restarts the count";
  clock.Advance(50);
  dispatcher.Pass();
  EXPECT_TRUE(notices.empty());
  clock.Advance(10);
  dispatcher.Pass();
  EXPECT_EQ(notices, (std::vector<TNotice>{{kNoticeTimerTrigger, restarted}}));
}

TEST_F(ComDispatcherTest, UnknownTriggerHandlesGiveANegativeCode) {
  const int handle = dispatcher.AddTimerTrigger();
  dispatcher.RemoveTimerTrigger(handle);
  // Zero and a negative number, a handle already removed, and one that was never given out.
  for (int bad : {0, -1, handle, handle + 1}) {
    EXPECT_EQ(dispatcher.SetTimerTrigger(bad, 0, false), ecInvalidTrigger) << bad;
    EXPECT_EQ(dispatcher.RemoveTimerTrigger(bad), ecInvalidTrigger) << bad;
  }
  EXPECT_THROW(RaiseIfError(ecInvalidTrigger), ESerialException);
  EXPECT_NO_THROW(RaiseIfError(0));
}

TEST_F(ComDispatcherTest, TriggerSlotsRunOut) {
  for (int i = 0; i < kMaxTimerTriggers; ++i) ASSERT_GT(dispatcher.AddTimerTrigger(), 0);
  // With every slot taken the result is an error code in place of a handle, so callers have to
  // check for it.
  EXPECT_EQ(dispatcher.AddTimerTrigger(), ecNoFreeTrigger);
}

TEST_F(ComDispatcherTest, DataNoticeComesBeforeTimerNoticesInOnePass) {
  AddRecorder();
  const int first = dispatcher.AddTimerTrigger();
  const int second = dispatcher.AddTimerTrigger();
  // Started in the reverse order on purpose: the notices must follow the order in which the
  // triggers were added, not started.
  dispatcher.SetTimerTrigger(second, 0, true);
  dispatcher.SetTimerTrigger(first, 0, true);
  Receive("z");
  // Even a trigger of zero ticks needs the clock to move on by a millisecond before it fires.
  clock.Advance(1);
  dispatcher.Pass();
  EXPECT_EQ(notices, (std::vector<TNotice>{
                         {kNoticeDataAvailable, 1}, {kNoticeTimerTrigger, first}, {kNoticeTimerTrigger, second}}));
}

TEST_F(ComDispatcherTest, LogIsOffByDefaultAndKeepsEntriesWhenOn) {
  // An entry written while logging is off is dropped, not kept until it is switched on.
  dispatcher.WriteLog(kLogKindPacket, 1, "ignored");
  EXPECT_FALSE(dispatcher.Logging());
  EXPECT_TRUE(dispatcher.LogEntries().empty());
  dispatcher.SetLogging(true);
  dispatcher.WriteLog(kLogKindPacket, 7, "Packet:DataPacket_Baud");
  ASSERT_EQ(dispatcher.LogEntries().size(), 1u);
  EXPECT_EQ(dispatcher.LogEntries()[0].kind, kLogKindPacket);
  EXPECT_EQ(dispatcher.LogEntries()[0].subCode, 7);
  EXPECT_EQ(dispatcher.LogEntries()[0].bytes, "Packet:DataPacket_Baud");
}

TEST_F(ComDispatcherTest, HandlerExceptionIsReportedAndTheOthersStillRun) {
  int thrower = 0;
  dispatcher.AddEventTrigger(&thrower, [](int, std::intptr_t, std::intptr_t) { throw std::runtime_error("boom"); });
  AddRecorder();
  Receive("q");
  // The report of the exception goes to the standard error stream, so it is captured around the
  // pass. The exception must not leave Pass itself.
  testing::internal::CaptureStderr();
  dispatcher.Pass();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("boom"), std::string::npos);
  EXPECT_EQ(copied, "q");
}

// Removing a handler from another thread waits for its notice in progress,
// serving the wait hook meanwhile: the handler is waiting for a hand-over that
// only the removing thread can run.
TEST_F(ComDispatcherTest, RemovalFromAnotherThreadWaitsForTheNoticeServingTheHook) {
  // Atomic because the handler runs on the dispatcher thread while this thread polls and sets
  // them.
  std::atomic<bool> inHandler{false};
  std::atomic<bool> handedOver{false};
  std::atomic<bool> handlerReturned{false};
  dispatcher.AddEventTrigger(this, [&](int, std::intptr_t, std::intptr_t) {
    inHandler = true;
    while (!handedOver) std::this_thread::yield();
    handlerReturned = true;
  });
  const auto removingThread = std::this_thread::get_id();
  // Only a call on the removing thread releases the handler. If the removal waited without serving
  // the hook, the handler would spin forever and the removal would never return.
  SetWaitHook([&] {
    if (std::this_thread::get_id() == removingThread) handedOver = true;
  });

  Receive("x");
  std::thread dispatcherThread([&] { dispatcher.Pass(); });
  while (!inHandler) std::this_thread::yield();
  dispatcher.RemoveEventTrigger(this);
  // Checked before the join, since after it the handler would have returned in any case and the
  // check would prove nothing about the removal.
  EXPECT_TRUE(handlerReturned);
  dispatcherThread.join();
  // The hook outlives the fixture's dispatcher and refers to locals of this test, so it has to be
  // cleared before they go.
  SetWaitHook(nullptr);
}

// A clock that moves only when the test says so but, unlike the manual clock,
// claims to be one a thread can sleep on.
class TSleepableClock final : public TClock {
public:
  std::int64_t NowMs() const override { return now; }
  std::int64_t now = 0;
};

// How long the dispatcher thread may sleep: until the earliest running
// trigger is strictly past its ticks, or for good while nothing is due.
TEST(ComDispatcherSleep, UntilTheNextTriggerFallsDue) {
  struct TRow {
    const char* name;
    std::vector<std::pair<int, bool>> triggers;  // ticks, started at 0
    std::int64_t now;
    bool unread;
    bool stepped;
    int expected;
  };
  // A started trigger is due 1 ms after ticks times 55. Of the two in the seventh row, 3 ticks
  // fall due at 166, which leaves 66 ms at time 100, while 40 ticks would wait until 2201. The
  // result -1 means sleeping for good. A clock stepped by hand gives no usable sleeping time, so a
  // running trigger on it yields the pass interval instead.
  const TRow rows[] = {
      {"nothing at all", {}, 0, false, false, -1},
      {"a stopped trigger", {{2, false}}, 0, false, false, -1},
      {"a trigger just started", {{2, true}}, 0, false, false, 2 * 55 + 1},
      {"exactly its ticks is not yet due", {{2, true}}, 110, false, false, 1},
      {"due", {{2, true}}, 111, false, false, 0},
      {"overdue", {{2, true}}, 5000, false, false, 0},
      {"the earliest of two", {{40, true}, {3, true}}, 100, false, false, 66},
      {"no ticks", {{0, true}}, 0, false, false, 1},
      {"bytes left unread", {}, 0, true, false, kPassIntervalMs},
      {"bytes unread and a trigger due sooner", {{0, true}}, 0, true, false, 1},
      {"a clock stepped by hand", {{2184, true}}, 0, false, true, kPassIntervalMs},
      {"a clock stepped by hand, nothing running", {{2184, false}}, 0, false, true, -1},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    TSleepableClock sleepable;
    TManualClock manual;
    // The cast gives both branches the common base type; two unrelated clock classes could not be
    // mixed in one conditional expression.
    TComDispatcher d(row.stepped ? static_cast<const TClock&>(manual) : sleepable);
    for (const auto& [ticks, started] : row.triggers) ASSERT_EQ(d.SetTimerTrigger(d.AddTimerTrigger(), ticks, started), 0);
    if (row.unread) {
      const std::uint8_t byte = 'x';
      // No pass follows, so this byte stays unread and limits the sleep to the pass interval at
      // most.
      d.Receive(&byte, 1);
    }
    // The clocks move only after the triggers were started, so that each count begins at 0 as the
    // table says.
    sleepable.now = row.now;
    manual.Set(row.now);
    EXPECT_EQ(d.MillisecondsUntilNextDue(), row.expected);
  }
}

// Starting a trigger from another thread than the dispatcher's wakes it, so
// that it computes its sleep again; from its own thread there is no need.
TEST_F(ComDispatcherTest, StartingATriggerElsewhereWakesTheDispatcherThread) {
  int wakeUps = 0;
  dispatcher.SetWaker([&] { ++wakeUps; });
  const int handle = dispatcher.AddTimerTrigger();
  dispatcher.SetTimerTrigger(handle, 3, true);
  // One wake-up for the start alone: adding the trigger, which is still stopped then, must not
  // cause any.
  EXPECT_EQ(wakeUps, 1);
  dispatcher.SetTimerTrigger(handle, 0, false);
  EXPECT_EQ(wakeUps, 1) << "stopping needs no wake-up";
  // From here on this thread counts as the dispatcher's own, so the same start as above must leave
  // the count at 1.
  dispatcher.SetThreadId(std::this_thread::get_id());
  dispatcher.SetTimerTrigger(handle, 3, true);
  EXPECT_EQ(wakeUps, 1);
}

}  // namespace
}  // namespace port
