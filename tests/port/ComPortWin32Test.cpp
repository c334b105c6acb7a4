// The Win32 back end under Wine on pseudo-terminals: line settings as the
// device sees them, failures and their exceptions, the probe, device names.
// Wine lets a second program open a port that is held (Windows refuses it
// with ERROR_ACCESS_DENIED), so the exception for each system error is
// checked on its own, in a table.
#include <winternl.h>

#include <functional>
#include <iostream>
#include <optional>
#include <vector>

#include "port/SerialException.h"
#include "port/win32/Win32.h"
#include "tests/port/PtyPortFixture.h"
#include "tests/support/PresentPorts.h"
#include "tests/support/SettingsSeenByDevice.h"

namespace port {
namespace {

using testsupport::SettingsSeenByDevice;

// The same port object goes through both cases, and they differ in baud rate and in stop bits, so
// a setting carried over from the first opening would show in the second. Settings are made while
// the port is closed and read back from the pseudo-terminal's side.
TEST_F(PtyPortTest, LineSettingsAsTheDeviceSeesThem) {
  struct TCase {
    int baud;
    TStopBits stopBits;
    int cstopb;
  };
  for (const TCase& c : {TCase{4800, sbOneStopBit, 0}, TCase{38400, sbTwoStopBits, 1}}) {
    SCOPED_TRACE(c.baud);
    port->SetBaud(c.baud);
    port->SetStopBits(c.stopBits);
    port->SetOpen(true);
    auto seen = SettingsSeenByDevice(pty);
    EXPECT_EQ(seen["ispeed"], c.baud);
    EXPECT_EQ(seen["ospeed"], c.baud);
    EXPECT_EQ(seen["csize"], 8);
    EXPECT_EQ(seen["parenb"], 0);
    EXPECT_EQ(seen["cstopb"], c.cstopb);
    EXPECT_EQ(seen["cread"], 1) << "receiver on";
    EXPECT_EQ(seen["crtscts"], 0) << "no hardware flow control";
    // The flags are summed so that one check covers several: the sum is 0 only when each of them
    // is off.
    EXPECT_EQ(seen["ixon"] + seen["ixoff"], 0) << "no software flow control";
    EXPECT_EQ(seen["icanon"] + seen["echo"] + seen["isig"] + seen["icrnl"] + seen["istrip"], 0)
        << "bytes pass unchanged";
    port->SetOpen(false);
  }
}

// Checks MakeDcb alone, with no port opened. Each row gives line settings first and then the DCB
// fields they must turn into. The software flow directions are separate: swfReceive sets only
// fInX, swfTransmit only fOutX, and swfBoth sets the two.
TEST(Dcb, FramingModemLinesAndFlowControl) {
  struct TCase {
    int dataBits;
    TParity parity;
    TStopBits stopBits;
    THWFlowOptions hw;
    TSWFlowOptions sw;
    // These are the wanted line states, but a hardware flow option takes precedence: the last row
    // asks for both lines on and still expects the HANDSHAKE controls, not ENABLE.
    bool dtr, rts;
    BYTE parityCode, stopCode;
    DWORD dtrControl, rtsControl;
    bool outxCts, outxDsr, outX, inX;
  };
  const TCase cases[] = {
      {8, pNone, sbOneStopBit, 0, swfNone, true, true, NOPARITY, ONESTOPBIT, DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE,
       false, false, false, false},
      {7, pEven, sbTwoStopBits, 0, swfNone, false, false, EVENPARITY, TWOSTOPBITS, DTR_CONTROL_DISABLE,
       RTS_CONTROL_DISABLE, false, false, false, false},
      {8, pOdd, sbOneStopBit, 0, swfBoth, true, true, ODDPARITY, ONESTOPBIT, DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE,
       false, false, true, true},
      {6, pMark, sbOneStopBit, 0, swfReceive, true, true, MARKPARITY, ONESTOPBIT, DTR_CONTROL_ENABLE,
       RTS_CONTROL_ENABLE, false, false, false, true},
      {5, pSpace, sbOne5StopBits, 0, swfTransmit, true, true, SPACEPARITY, ONE5STOPBITS, DTR_CONTROL_ENABLE,
       RTS_CONTROL_ENABLE, false, false, true, false},
      {8, pNone, sbOneStopBit, hfOutCTS | hfOutDSR | hfControlDTR | hfControlRTS, swfNone, true, true, NOPARITY,
       ONESTOPBIT, DTR_CONTROL_HANDSHAKE, RTS_CONTROL_HANDSHAKE, true, true, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dataBits << " data bits, parity " << c.parity);
    // The structure starts with flags switched on that must be off afterwards, so the test shows
    // that MakeDcb clears them. On an all-zero structure, leaving them alone would look the same.
    DCB dcb{};
    dcb.fParity = TRUE;  // whatever the device had before
    dcb.fNull = TRUE;
    dcb.fAbortOnError = TRUE;
    MakeDcb(dcb, TLineSettings{4800, c.dataBits, c.parity, c.stopBits, c.hw, c.sw, c.dtr, c.rts, 4096, 4096});
    EXPECT_EQ(dcb.BaudRate, 4800u);
    EXPECT_EQ(dcb.ByteSize, c.dataBits);
    EXPECT_EQ(dcb.Parity, c.parityCode);
    EXPECT_EQ(dcb.StopBits, c.stopCode);
    EXPECT_EQ(dcb.fDtrControl, c.dtrControl);
    EXPECT_EQ(dcb.fRtsControl, c.rtsControl);
    // The DCB flags are one-bit DWORD fields; the cast makes both sides of the comparison bool.
    EXPECT_EQ(static_cast<bool>(dcb.fOutxCtsFlow), c.outxCts);
    EXPECT_EQ(static_cast<bool>(dcb.fOutxDsrFlow), c.outxDsr);
    EXPECT_EQ(static_cast<bool>(dcb.fOutX), c.outX);
    EXPECT_EQ(static_cast<bool>(dcb.fInX), c.inX);
    EXPECT_TRUE(dcb.fBinary);
    // fParity stays off even in the rows with a parity: for pEven the Parity field holds
    // EVENPARITY, yet checking of received bytes is not switched on.
    EXPECT_FALSE(dcb.fParity || dcb.fNull || dcb.fErrorChar || dcb.fAbortOnError) << "bytes pass unchanged";
  }
}

// Each case builds a port of its own with working settings and then spoils one thing, so the
// exception can only come from that one thing. The code tells the kind of failure, and the text
// must name the device that was tried.
TEST_F(PtyPortTest, FailuresRaiseTheirExceptionNameTheDeviceAndLeaveThePortClosed) {
  struct TCase {
    const char* what;
    std::function<void(TComPort&)> arrange;
    int code;
    std::uint16_t named;
  };
  const TCase cases[] = {
      {"no device at the linked path", [](TComPort& p) { p.SetComNumber(kMissingPort); }, ecBadId, kMissingPort},
      {"no link", [](TComPort& p) { p.SetComNumber(kUnmappedPort); }, ecBadId, kUnmappedPort},
      {"not a serial device", [](TComPort& p) { p.SetComNumber(kNotATerminalPort); }, ecSetupFailed,
       kNotATerminalPort},
      {"invalid data bits", [](TComPort& p) { p.SetDataBits(9); }, ecSetupFailed, kPtyPort},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TComPort failing(nullptr);
    failing.SetComNumber(kPtyPort);
    failing.SetBaud(4800);
    // Runs after the good settings, because it overrides one of them: the first three cases
    // replace the port number, the last only the data bits.
    c.arrange(failing);
    try {
      failing.SetOpen(true);
      ADD_FAILURE() << "opened";
    } catch (const ESerialException& e) {
      EXPECT_EQ(e.Code(), c.code) << e.what();
      EXPECT_NE(std::string(e.what()).find(PortDeviceName(c.named)), std::string::npos) << e.what();
    }
    EXPECT_FALSE(failing.Open());
    EXPECT_EQ(failing.Dispatcher(), nullptr);
    // The fixture's port opens the working device after each failure. This matters most for the
    // invalid data bits, where the failing port was set to that same device and must not have left
    // it unusable.
    port->SetOpen(true);
    port->SetOpen(false);
  }
}

TEST(OpenErrors, EachSystemErrorRaisesItsExceptionWithTheSystemsText) {
  struct TCase {
    DWORD error;
    int code;
  };
  // Two errors stand for a port in use and two for a port that does not exist; the remaining three
  // show that other errors come out as the general ecOpenFailed.
  const TCase cases[] = {
      {ERROR_ACCESS_DENIED, ecAlreadyOpen},    {ERROR_SHARING_VIOLATION, ecAlreadyOpen},
      {ERROR_FILE_NOT_FOUND, ecBadId},         {ERROR_PATH_NOT_FOUND, ecBadId},
      {ERROR_GEN_FAILURE, ecOpenFailed},       {ERROR_INVALID_PARAMETER, ecOpenFailed},
      {ERROR_NOT_ENOUGH_MEMORY, ecOpenFailed},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.error);
    try {
      RaiseOpenError("\\\\.\\COM3", c.error);
    } catch (const ESerialException& e) {
      const std::string message = e.what();
      EXPECT_EQ(e.Code(), c.code) << message;
      // Searching backwards from position 0 can match only at the very start, so this tests that
      // the message begins with the device name.
      EXPECT_EQ(message.rfind("\\\\.\\COM3: ", 0), 0u) << message;
      const std::string reason = SystemReason(c.error);
      EXPECT_NE(message.find(reason), std::string::npos) << message;
      EXPECT_EQ(reason.find("unknown error"), std::string::npos) << "the system has a text for it: " << reason;
    }
  }
  // The loop catches the common base class and compares codes; these lines check that the thrown
  // type itself matches, since callers may catch by type.
  EXPECT_THROW(RaiseOpenError("\\\\.\\COM3", ERROR_ACCESS_DENIED), EAlreadyOpen);
  EXPECT_THROW(RaiseOpenError("\\\\.\\COM3", ERROR_FILE_NOT_FOUND), EBadId);
  EXPECT_THROW(RaiseOpenError("\\\\.\\COM3", ERROR_GEN_FAILURE), EOpenFailed);
}

// Probes the port twice, closed and then held open, and compares the number of openings before and
// after. An unchanged count shows that the probe gets its answer without touching the device.
TEST_F(PtyPortTest, ProbeOpensNothing) {
  port->SetBaud(38400);
  port->SetOpen(true);
  port->SetOpen(false);
  const auto before = SettingsSeenByDevice(pty);
  const int byOpening = pty.Openings();
  // Without this check, a watch that counted nothing would make the later comparisons of equal
  // counts pass without proving anything.
  ASSERT_GT(byOpening, 0) << "the watch sees the port's own opening";
  EXPECT_TRUE(PortExists(kPtyPort));
  EXPECT_EQ(SettingsSeenByDevice(pty), before);
  EXPECT_EQ(pty.Openings(), byOpening);

  port->SetOpen(true);
  const int byReopening = pty.Openings();
  EXPECT_TRUE(PortExists(kPtyPort)) << "a port held open exists";
  EXPECT_TRUE(port->Open()) << "probing leaves the open port alone";
  EXPECT_EQ(pty.Openings(), byReopening);

  EXPECT_FALSE(PortExists(0));
  EXPECT_FALSE(PortExists(kMissingPort));
  EXPECT_FALSE(PortExists(kUnmappedPort));
}

// The handles this process holds. Wine answers GetProcessHandleCount with 0:
// its entries in the system's handle table are counted instead.
DWORD HandleCount() {
  // Also the running total for the fallback below, which is reached with the count still 0 when
  // the first call gives no usable answer.
  DWORD count = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0) return count;
  std::vector<unsigned char> table(1 << 20);
  ULONG needed = 0;
  // The table covers the whole system and its size is not known beforehand, so the buffer doubles
  // from 1 MiB to 2, 4 and so on until the call stops reporting it as too small.
  while (NtQuerySystemInformation(SystemHandleInformation, table.data(), static_cast<ULONG>(table.size()),
                                  &needed) == static_cast<NTSTATUS>(0xC0000004L))  // too small
    table.resize(table.size() * 2);
  // Taken only after the loop, since each resize may move the buffer and leave an earlier pointer
  // dangling.
  const auto* handles = reinterpret_cast<const SYSTEM_HANDLE_INFORMATION*>(table.data());
  for (ULONG i = 0; i < handles->Count; ++i)
    if (handles->Handle[i].OwnerPid == GetCurrentProcessId()) ++count;
  return count;
}

// Closing ends the dispatcher thread's pending wait on every driver; with
// Wine's waits that block, a close that relied on CancelIo alone never
// returned. Each way of closing, over and over, with no handle left behind.
TEST_F(PtyPortTest, ClosingOverAndOverNeverHangsNorLeavesAHandle) {
  constexpr std::uint16_t kOtherPort = 11;
  testsupport::TPty other;
  // Declared after the pseudo-terminal whose path it uses, so it is destroyed first and the
  // mapping never outlives its device.
  testsupport::TScopedPortMap otherMap{testsupport::PortMapText({{kOtherPort, other.SlavePath()}})};
  struct TCase {
    const char* name;
    bool streaming;
    bool changingPort;
  };
  for (const TCase& c : {TCase{"a wait pending", false, false}, TCase{"bytes streaming in", true, false},
                         TCase{"changing port", true, true}}) {
    SCOPED_TRACE(c.name);
    // Lives for one case and runs through all its rounds. It is there for both handle counts, so
    // whatever it holds itself does not show in the difference.
    std::optional<testsupport::TRepeatingWriter> writer;
    if (c.streaming) writer.emplace(pty, "$GPRMC,120000,A*00\r\n", std::chrono::microseconds(500));
    DWORD before = 0;
    // Both counts are taken with the port closed: the first at the start of round 10, after ten
    // closings, the second after the last round. Between them lie 190 openings and closings.
    for (int round = 0; round < 200; ++round) {
      // Counted once Wine's own lazily made handles are there.
      if (round == 10) before = HandleCount();
      // In the changing case, even rounds use the fixture's port and odd rounds the other one. The
      // number is changed only while the port is closed.
      port->SetComNumber(c.changingPort && round % 2 == 1 ? kOtherPort : kPtyPort);
      port->SetOpen(true);
      ASSERT_TRUE(port->Open());
      port->SetOpen(false);
    }
    const DWORD after = HandleCount();
    std::cout << c.name << ": " << before << " handles after 10 closings, " << after << " after 200\n";
    // Wine makes a handle of its own now and then; one left behind by each
    // closing would show as 190 more.
    EXPECT_LE(after, before + 5);
  }
}

// What Windows lists as present is what is there, whether the device opens
// or not; the port's name in any letter case, under any value name.
TEST_F(PtyPortTest, ProbeBelievesThePortsWindowsListsAsPresent) {
  // One entry is listed at a time. The last two rows guard against matching by prefix: COM12 must
  // not make port 1 exist, nor COM1 port 12.
  struct TCase {
    const char* valueName;
    const char* listed;
    std::uint16_t probed;
    bool exists;
  } cases[] = {
      {"\\Device\\Serial0", "COM12", 12, true},
      {"\\Device\\VCP0", "com12", 12, true},
      {"\\Device\\Serial0", "COM12", 1, false},
      {"\\Device\\Serial0", "COM1", 12, false},
  };
  // Starts from an empty list, so that the fixture's port, though its link still leads to a
  // device, counts as absent.
  testsupport::ClearPresentPorts();
  EXPECT_FALSE(PortExists(kPtyPort)) << "linked, but not listed";
  for (const TCase& c : cases) {
    testsupport::ListPresentPort(c.valueName, c.listed);
    EXPECT_EQ(PortExists(c.probed), c.exists) << c.listed << " listed, COM" << c.probed << " probed";
    // Removed before the next row, so that each probe sees only its own entry.
    testsupport::UnlistPresentPort(c.valueName);
  }
}

// The device prefix is used for every number, not just from 10 up, where Windows needs it. 65535
// is the largest number the 16-bit type can hold.
TEST(DeviceName, TheDeviceNamespaceForEveryNumber) {
  for (const auto& [number, name] : {std::pair<std::uint16_t, const char*>{1, "\\\\.\\COM1"},
                                     {9, "\\\\.\\COM9"},
                                     {10, "\\\\.\\COM10"},
                                     {50, "\\\\.\\COM50"},
                                     {65535, "\\\\.\\COM65535"}})
    EXPECT_EQ(PortDeviceName(number), name);
  EXPECT_EQ(PortDeviceName(0), "") << "no port chosen";
}

}  // namespace
}  // namespace port
