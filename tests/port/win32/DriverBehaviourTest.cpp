// The Win32 back end against drivers as they behave on real PCs, played by a
// scripted driver: waits that end at once, bytes that no event announces, a
// queue state refused, the errors of an unplugged adapter, a wait that never
// ends, and the line settings that drivers refuse.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "port/win32/Win32.h"
#include "tests/port/win32/ScriptedDriver.h"
#include "tests/support/Eventually.h"
#include "tests/support/StderrTap.h"

namespace port {
namespace {

using testsupport::Eventually;
using testsupport::TScriptedDriver;
using TWaits = TScriptedDriver::TWaits;

// The reader on its own thread, as the port runs it, taking every byte.
class TReaderRun {
public:
  explicit TReaderRun(TScriptedDriver& driver)
      : stop_(CreateEventA(nullptr, TRUE, FALSE, nullptr)), wake_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {
    dispatcher_.AddEventTrigger(this, [this](int notice, std::intptr_t parameter, std::intptr_t) {
      if (notice != kNoticeDataAvailable) return;
      std::string bytes(static_cast<std::size_t>(parameter), '\0');
      dispatcher_.CopyUnread(reinterpret_cast<std::uint8_t*>(bytes.data()), static_cast<int>(parameter));
      std::lock_guard lock(mutex_);
      received_ += bytes;
    });
    dispatcher_.SetDeviceGoneHandler([this] {
      ++gone_;
      return true;
    });
    thread_ = std::thread([this, &driver] {
      RunDeviceReader(driver, reinterpret_cast<HANDLE>(0x1234), stop_, wake_, "\\\\.\\COM3", dispatcher_);
    });
  }
  ~TReaderRun() {
    Stop();
    CloseHandle(stop_);
    CloseHandle(wake_);
  }

  void Stop() {
    SetEvent(stop_);
    if (thread_.joinable()) thread_.join();
  }
  std::string Received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }
  int Gone() const { return gone_; }

private:
  HANDLE stop_;
  HANDLE wake_;
  TComDispatcher dispatcher_{SteadyClock()};
  mutable std::mutex mutex_;
  std::string received_;
  std::atomic<int> gone_{0};
  std::thread thread_;
};

TEST(DriverBehaviour, WaitsThatEndAtOnceDoNotKeepTheReaderBusy) {
  for (const TWaits waits : {TWaits::kEndAtOnce, TWaits::kAbortAtOnce}) {
    SCOPED_TRACE(waits == TWaits::kEndAtOnce ? "empty mask" : "aborted");
    TScriptedDriver driver(waits);
    TReaderRun reader(driver);
    FILETIME created, ended, kernelStart, userStart, kernelEnd, userEnd;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernelStart, &userStart);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const int waitsStarted = driver.WaitsStarted();
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernelEnd, &userEnd);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto ticks = [](const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    const auto busyTicks = ticks(kernelEnd) - ticks(kernelStart) + ticks(userEnd) - ticks(userStart);
    const double busy = static_cast<double>(busyTicks) / 1e7;  // FILETIME counts 100 ns
    std::cout << "waits started: " << waitsStarted / seconds << " per second; process CPU "
              << 100 * busy / seconds << " % of a core\n";
    // A reader that waits again at once starts thousands.
    EXPECT_LT(waitsStarted, 100);

    // Bytes are still read, announced or not.
    driver.Arrive("$PAIS,1*00\r\n", false);
    EXPECT_TRUE(Eventually([&] { return reader.Received() == "$PAIS,1*00\r\n"; }));
  }
}

TEST(DriverBehaviour, BytesQueuedAfterAReadAreReadWithoutAnotherEvent) {
  struct TCase {
    const char* name;
    std::string announced;
    std::string unannounced;
  };
  const TCase cases[] = {
      // A line's end that comes while its start is read: left behind, it
      // would end the line only with the next line's bytes.
      {"a line's end", "$PAIS,1*00", "\r\n"},
      // More than the ring holds: the rest waits in the driver's queue.
      {"more than the ring", std::string(3 * kRingSize + 17, 'x'), "\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedDriver driver;
    TReaderRun reader(driver);
    ASSERT_TRUE(Eventually([&] { return driver.WaitsStarted() > 0; }));
    driver.ArriveDuringNextRead(c.unannounced);
    driver.Arrive(c.announced);
    EXPECT_TRUE(Eventually([&] { return reader.Received() == c.announced + c.unannounced; }))
        << reader.Received().size() << " bytes received";
  }
}

TEST(DriverBehaviour, ARefusedQueueStateIsNotAnUnpluggedDevice) {
  testsupport::TStderrTap tap;
  TScriptedDriver driver;
  driver.RefuseQueueState(ERROR_INVALID_PARAMETER);
  TReaderRun reader(driver);
  ASSERT_TRUE(Eventually([&] { return driver.WaitsStarted() > 0; }));
  driver.Arrive("$PAIS,1*00\r\n");
  EXPECT_TRUE(Eventually([&] { return reader.Received() == "$PAIS,1*00\r\n"; }));
  driver.Arrive("$GPRMC*00\r\n");
  EXPECT_TRUE(Eventually([&] { return reader.Received() == "$PAIS,1*00\r\n$GPRMC*00\r\n"; }));
  reader.Stop();
  EXPECT_EQ(reader.Gone(), 0);
  const std::string told = tap.Text();
  EXPECT_NE(told.find("reading the queue state"), std::string::npos) << told;
  EXPECT_EQ(told.find("reading the queue state"), told.rfind("reading the queue state")) << "told once: " << told;
}

TEST(DriverBehaviour, AnUnpluggedAdapterEndsReadingOnce) {
  constexpr DWORD kNoSuchDevice = 433;
  for (const DWORD error : {DWORD{ERROR_ACCESS_DENIED}, DWORD{ERROR_BAD_COMMAND}, DWORD{ERROR_GEN_FAILURE},
                            DWORD{ERROR_DEVICE_REMOVED}, kNoSuchDevice, DWORD{ERROR_DEVICE_NOT_CONNECTED}}) {
    SCOPED_TRACE(error);
    testsupport::TStderrTap tap;
    TScriptedDriver driver;
    TReaderRun reader(driver);
    ASSERT_TRUE(Eventually([&] { return driver.WaitsStarted() > 0; }));
    driver.Unplug(error);
    EXPECT_TRUE(Eventually([&] { return reader.Gone() == 1; }));
    const int waits = driver.WaitsStarted();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(reader.Gone(), 1);
    EXPECT_EQ(driver.WaitsStarted(), waits) << "a gone device is waited for again";
  }
}

TEST(DriverBehaviour, ClosingEndsAPendingWait) {
  TScriptedDriver driver;
  TReaderRun reader(driver);
  ASSERT_TRUE(Eventually([&] { return driver.WaitsStarted() > 0; }));
  reader.Stop();  // returns: clearing the mask ends the wait
}

TEST(DriverBehaviour, ADriverThatNeverEndsItsWaitIsLeftBehindOnClosing) {
  testsupport::TStderrTap tap;
  TScriptedDriver driver(TWaits::kNeverEnd);
  {
    TReaderRun reader(driver);
    ASSERT_TRUE(Eventually([&] { return driver.WaitsStarted() > 0; }));
    reader.Stop();
  }
  const std::string told = tap.Text();
  EXPECT_NE(told.find("did not end the wait for data"), std::string::npos) << told;
  // Late, into memory the reader left to it.
  driver.CompleteAbandonedWait();
}

TEST(DriverBehaviour, LineSettingsThatDriversRefuse) {
  struct TCase {
    const char* name;
    bool refuseSetupComm;
    THWFlowOptions hwFlow;
    std::vector<DWORD> escapes;
  };
  const TCase cases[] = {
      {"queue sizes refused", true, 0, {SETDTR, SETRTS}},
      {"DTR handshake", false, hfControlDTR, {SETRTS}},
      {"RTS handshake", false, hfControlRTS, {SETDTR}},
      {"both handshakes", false, hfControlDTR | hfControlRTS, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TStderrTap tap;
    TScriptedDriver driver;
    if (c.refuseSetupComm) driver.RefuseSetupComm();
    // The driver hands back flow characters that are all 0.
    EXPECT_NO_THROW(ApplyLineSettings(driver, reinterpret_cast<HANDLE>(0x1234), "\\\\.\\COM3",
                                      TLineSettings{4800, 8, pNone, sbOneStopBit, c.hwFlow, swfNone, true, true,
                                                    4096, 4096}));
    EXPECT_EQ(driver.Escapes(), c.escapes);
    EXPECT_EQ(tap.Text().find("queue sizes") != std::string::npos, c.refuseSetupComm) << tap.Text();
  }
}

}  // namespace
}  // namespace port
