// Where the simulator writes: a pseudo-terminal (with its optional link) or a
// serial device set to 4800 baud raw. A second pseudo-terminal stands in for
// the device.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <system_error>

#include "SerialOutput.h"

namespace sim {
namespace {

std::string ReadSome(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, 10000) <= 0) return {};
  char buffer[256];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

TEST(SerialOutput, PseudoTerminalPassesBytesUntranslatedAndLinksToItsEnd) {
  const std::string link = ::testing::TempDir() + "serial_output_link";
  unlink(link.c_str());
  {
    SerialOutput out = SerialOutput::NewPseudoTerminal(link);
    char target[256] = {};
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(out.Path(), target);

    const int port = open(out.Path().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(port, 0);
    termios t{};
    tcgetattr(port, &t);
    cfmakeraw(&t);
    tcsetattr(port, TCSANOW, &t);
    // LF and CR pass as they are, with no CR added before the LF.
    const std::uint8_t bytes[] = {'$', '\r', '\n', 0x00, 0xFF, '\n'};
    EXPECT_EQ(out.Write(bytes, sizeof bytes), sizeof bytes);
    std::string got;
    while (got.size() < sizeof bytes) {
      const std::string more = ReadSome(port);
      if (more.empty()) break;
      got += more;
    }
    EXPECT_EQ(got, std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
    close(port);
  }
  struct stat st {};
  EXPECT_NE(lstat(link.c_str(), &st), 0) << "the link outlived the simulator";
}

TEST(SerialOutput, PseudoTerminalLosesWhatIsSentWhileNobodyHoldsIt) {
  SerialOutput out = SerialOutput::NewPseudoTerminal({});
  const std::uint8_t early[] = {'x', 'y'};
  EXPECT_EQ(out.Write(early, sizeof early), 0u) << "taken before anybody opened the port";

  const int port = open(out.Path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(port, 0);
  const std::uint8_t bytes[] = {'A'};
  EXPECT_EQ(out.Write(bytes, sizeof bytes), 1u);
  EXPECT_EQ(ReadSome(port), "A") << "bytes sent before the opening reached it";
  close(port);

  EXPECT_EQ(out.Write(early, sizeof early), 0u) << "taken after the port was closed";
}

int Unread(int fd) {
  int unread = 0;
  return ioctl(fd, FIONREAD, &unread) == 0 ? unread : -1;
}

// Polls until the port holds want unread bytes; returns what it holds then.
int UnreadBecomes(int port, int want) {
  for (int i = 0; i < 2000 && Unread(port) != want; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return Unread(port);
}

int OpenRawAt(const std::string& path, speed_t speed, termios& t) {
  const int port = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (port < 0) return port;
  tcgetattr(port, &t);
  cfmakeraw(&t);
  cfsetspeed(&t, speed);
  tcsetattr(port, TCSANOW, &t);
  return port;
}

// A virtual machine holds the port's end open all the time and stops reading
// it while its guest's port is closed: what a real port would lose piles up
// there unless the simulator loses it.
TEST(SerialOutput, HeldPseudoTerminalLosesWhatIsLeftLying) {
  SerialOutput out = SerialOutput::NewPseudoTerminal({});
  termios t{};
  const int port = OpenRawAt(out.Path(), B4800, t);
  ASSERT_GE(port, 0);
  // Longer than the guest's few milliseconds, so that a busy machine's
  // pauses in this test's reading lose nothing.
  out.LoseUnread(std::chrono::seconds(1), 0);
  const std::string line = "!AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0*24\r\n";
  auto write = [&] { return out.Write(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()); };

  // Read as it comes: nothing is lost.
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(write(), line.size());
    std::string got;
    while (got.size() < line.size()) {
      const std::string more = ReadSome(port);
      if (more.empty()) break;
      got += more;
    }
    ASSERT_EQ(got, line) << "line " << i << " read as it came";
  }
  // Left lying: lost, as a closed port loses it. (A write lands a moment
  // after it returns: seen there first.)
  ASSERT_EQ(write(), line.size());
  ASSERT_EQ(UnreadBecomes(port, static_cast<int>(line.size())), static_cast<int>(line.size()));
  EXPECT_EQ(UnreadBecomes(port, 0), 0) << "bytes left unread were kept";
  close(port);
}

// Some adapters' buffers hand bytes from before a switch of rate over after
// it: the last ones sent before the switch come after it.
TEST(SerialOutput, HeldPseudoTerminalHandsStaleBytesOverAfterARateChange) {
  SerialOutput out = SerialOutput::NewPseudoTerminal({});
  termios t{};
  const int port = OpenRawAt(out.Path(), B38400, t);
  ASSERT_GE(port, 0);
  out.LoseUnread(std::chrono::seconds(1), 10);
  const std::string before = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
  ASSERT_EQ(out.Write(reinterpret_cast<const std::uint8_t*>(before.data()), before.size()), before.size());
  std::string got;
  while (got.size() < before.size()) {
    const std::string more = ReadSome(port);
    if (more.empty()) break;
    got += more;
  }
  ASSERT_EQ(got, before);
  cfsetspeed(&t, B4800);
  tcsetattr(port, TCSANOW, &t);
  EXPECT_EQ(ReadSome(port), before.substr(before.size() - 10)) << "not the last bytes sent before the switch";
  close(port);
}

TEST(SerialOutput, CountsWhatThePortSent) {
  SerialOutput out = SerialOutput::NewPseudoTerminal({});
  const int port = open(out.Path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(port, 0);
  EXPECT_EQ(out.TakeWhatThePortSent(), "");
  ASSERT_EQ(write(port, "AT\r", 3), 3);
  std::string sent;
  for (int i = 0; i < 1000 && sent.size() < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    sent += out.TakeWhatThePortSent();
  }
  EXPECT_EQ(sent, "AT\r");
  close(port);
}

TEST(SerialOutput, DeviceIsSetTo4800RawAndWrittenTo) {
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  {
    SerialOutput out = SerialOutput::OpenDevice(name);
    termios t{};
    ASSERT_EQ(tcgetattr(slave, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B4800));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    const std::uint8_t bytes[] = {'A', '\n'};
    EXPECT_EQ(out.Write(bytes, sizeof bytes), sizeof bytes);
    EXPECT_EQ(ReadSome(master), "A\n");
  }
  close(slave);
  close(master);
}

TEST(SerialOutput, MissingDeviceIsReportedWithItsPath) {
  try {
    SerialOutput::OpenDevice("/nonexistent/ttyX");
    FAIL() << "opened a missing device";
  } catch (const std::system_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/ttyX"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace sim
