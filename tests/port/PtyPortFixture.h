#pragma once
// A TComPort on COM7, which the port map points at a fresh pseudo-terminal.
// COM8 names a path without a device and COM9 a device that is no terminal.
// Lock files go to a folder of the test's own.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "port/ComPort.h"
#include "tests/support/Eventually.h"
#include "tests/support/LockDir.h"
#include "tests/support/Pty.h"

namespace port {

class PtyPortTest : public ::testing::Test {
protected:
  static constexpr std::uint16_t kPtyPort = 7;
  static constexpr std::uint16_t kMissingPort = 8;
  static constexpr std::uint16_t kNotATerminalPort = 9;
  static constexpr std::uint16_t kUnmappedPort = 10;

  testsupport::TScopedLockDir locks;
  testsupport::TPty pty;
  testsupport::TScopedPortMap map{testsupport::PortMapText(
      {{kPtyPort, pty.SlavePath()}, {kMissingPort, "/dev/dozedodur-no-such-device"}, {kNotATerminalPort, "/dev/null"}})};
  TComponent owner{nullptr};
  TComPort* port = new TComPort(&owner);

  void SetUp() override {
    port->SetComNumber(kPtyPort);
    port->SetBaud(4800);
  }
};

// Collects the bytes of every data-available notice of a dispatcher.
class TCollector {
public:
  void Attach(TComDispatcher& dispatcher) {
    dispatcher.AddEventTrigger(this, [this, &dispatcher](int notice, std::intptr_t parameter, std::intptr_t) {
      std::string bytes;
      if (notice == kNoticeDataAvailable) {
        bytes.resize(static_cast<std::size_t>(parameter));
        if (dispatcher.CopyUnread(reinterpret_cast<std::uint8_t*>(bytes.data()), static_cast<int>(parameter)) !=
            parameter)
          bytes = "<copy failed>";
      }
      std::lock_guard lock(mutex_);
      if (notice == kNoticeDataAvailable) {
        received_ += bytes;
        ++dataNotices_;
        largestNotice_ = std::max(largestNotice_, static_cast<int>(parameter));
      } else if (notice == kNoticeTimerTrigger) {
        ++timerNotices_;
      }
    });
  }

  std::string Received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }
  std::size_t ReceivedSize() const {
    std::lock_guard lock(mutex_);
    return received_.size();
  }
  int DataNotices() const {
    std::lock_guard lock(mutex_);
    return dataNotices_;
  }
  int TimerNotices() const {
    std::lock_guard lock(mutex_);
    return timerNotices_;
  }
  int LargestNotice() const {
    std::lock_guard lock(mutex_);
    return largestNotice_;
  }

private:
  mutable std::mutex mutex_;
  std::string received_;
  int dataNotices_ = 0;
  int timerNotices_ = 0;
  int largestNotice_ = 0;
};

}  // namespace port
