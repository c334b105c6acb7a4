// Where the simulator writes: a pseudo-terminal (with its optional link) or a
// serial device set to 4800 baud raw. A second pseudo-terminal stands in for
// the device.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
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

// A virtual machine holds the port's end open all the time and stops reading
// it while its guest does not read: what a real port would lose piles up
// there unless the simulator loses it.
TEST(SerialOutput, HeldPseudoTerminalLosesWhatIsLeftUnreadBeyondTheLimit) {
  SerialOutput out = SerialOutput::NewPseudoTerminal({});
  const int port = open(out.Path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(port, 0);
  termios t{};
  tcgetattr(port, &t);
  cfmakeraw(&t);
  tcsetattr(port, TCSANOW, &t);
  constexpr std::size_t kLimit = 16;
  out.LoseUnreadBeyond(kLimit);
  auto line = [](char c) { return std::string(100, c); };
  auto write = [&](const std::string& text) {
    return out.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  };
  auto readAll = [&](std::size_t atLeast) {
    std::string got;
    while (got.size() < atLeast) {
      const std::string more = ReadSome(port);
      if (more.empty()) break;
      got += more;
    }
    return got;
  };
  const auto pause = SerialOutput::kReadingPause + std::chrono::milliseconds(100);

  // Read as it comes, however slowly: nothing is lost.
  ASSERT_EQ(write(line('a')), 100u);
  EXPECT_EQ(readAll(100), line('a'));
  std::this_thread::sleep_for(pause);
  ASSERT_EQ(write(line('b')), 100u) << "lost while the holder read";
  EXPECT_EQ(readAll(100), line('b'));

  // Left unread: what came before the holder was seen not reading is
  // discarded, then only the limit's worth is kept.
  ASSERT_EQ(write(line('c')), 100u);
  std::this_thread::sleep_for(pause);
  EXPECT_EQ(write(line('d')), kLimit);
  std::this_thread::sleep_for(pause);
  EXPECT_EQ(write(line('e')), 0u);
  EXPECT_EQ(readAll(kLimit), std::string(kLimit, 'd'));

  // Read again: everything passes again.
  EXPECT_EQ(write(line('f')), 100u);
  EXPECT_EQ(readAll(100), line('f'));
  close(port);
}

TEST(SerialOutput, CountsWhatThePortSent) {
  SerialOutput out = SerialOutput::NewPseudoTerminal({});
  const int port = open(out.Path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(port, 0);
  EXPECT_EQ(out.BytesFromThePort(), 0u);
  ASSERT_EQ(write(port, "AT\r", 3), 3);
  for (int i = 0; i < 1000 && out.BytesFromThePort() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(out.BytesFromThePort(), 3u);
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
