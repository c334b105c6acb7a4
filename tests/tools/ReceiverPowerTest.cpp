// The simulator's real-time side: power cycles played out on a pseudo-terminal
// and read from its other end, as the program under test reads them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EventLog.h"
#include "ReceiverPower.h"
#include "ReceiverSentences.h"
#include "SerialOutput.h"

namespace sim {
namespace {

class PseudoTerminalReader {
public:
  explicit PseudoTerminalReader(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY)) {
    termios t{};
    if (fd_ >= 0 && tcgetattr(fd_, &t) == 0) {
      cfmakeraw(&t);
      tcsetattr(fd_, TCSANOW, &t);
    }
  }
  ~PseudoTerminalReader() {
    if (fd_ >= 0) close(fd_);
  }
  bool Opened() const { return fd_ >= 0; }

  // Reads until `text` has been seen, within a generous deadline.
  bool ReadUntil(const std::string& text, std::chrono::seconds deadline = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (received_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) > 0) {
        char buffer[512];
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n > 0) received_.append(buffer, static_cast<std::size_t>(n));
      }
    }
    return true;
  }
  const std::string& Received() const { return received_; }

private:
  int fd_;
  std::string received_;
};

std::vector<std::string> EventsIn(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> events;
  std::string ns, event;
  while (in >> ns && std::getline(in >> std::ws, event)) events.push_back(event);
  return events;
}

TEST(ReceiverPower, PowerCyclesReachTheOtherEndAndAreLogged) {
  // A name of its own: two test runs on one machine never share the file.
  const std::string logPath = ::testing::TempDir() + "receiver_power_events." + std::to_string(getpid()) + ".log";
  SerialOutput output = SerialOutput::NewPseudoTerminal({});
  PseudoTerminalReader port(output.Path());
  ASSERT_TRUE(port.Opened()) << output.Path();
  {
    EventLog log(logPath);
    PowerSettings settings;
    settings.offTime = std::chrono::milliseconds(50);
    ReceiverPower power(output, log, settings);

    power.PowerCycle(4800);
    ASSERT_TRUE(port.ReadUntil(BaudLine(4800) + RmcLine())) << port.Received().substr(0, 200);
    // Cycled while on: off first, then on as the other receiver.
    power.PowerCycle(38400);
    ASSERT_TRUE(port.ReadUntil(BaudLine(38400))) << port.Received().size();
    power.PowerOff();
  }
  const std::vector<std::string> events = EventsIn(logPath);
  std::remove(logPath.c_str());
  const std::vector<std::string> expected = {"power-up 4800", "baud-line-end", "rmc-line-end", "power-off",
                                             "power-up 38400", "baud-line-end", "power-off"};
  std::vector<std::string> main;
  for (const auto& e : events) {
    // Further RMC lines may come before the cycle, depending on timing.
    if (e != "rmc-line-end" || main.empty() || main.back() != "rmc-line-end") main.push_back(e);
  }
  EXPECT_EQ(main, expected);
}

}  // namespace
}  // namespace sim
