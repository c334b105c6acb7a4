#pragma once
// What a real port loses that a pseudo-terminal held open by a virtual
// machine keeps: QEMU stops reading its serial back end while the guest's
// FIFO is full (port closed, or not read), and what piles up reaches the
// guest's next opening, read at another rate than it was sent for. A UART
// loses it: its FIFO overruns, and its driver clears the FIFO at each
// opening.
//
// Holds the pseudo-terminal's other end open beside the virtual machine and
// looks at it every millisecond: bytes that the holder leaves lying there
// are discarded, and so is what is unread when it changes its line's rate
// (it switches rate by reopening its port).
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <termios.h>

namespace sim {

class UnreadLoss {
public:
  static constexpr std::chrono::milliseconds kLook{1};

  // path: the pseudo-terminal's other end; masterFd: the simulator's end,
  // whose line settings are the holder's; leftLying: a guest that reads takes
  // bytes within this (a UART's FIFO drained by an interrupt within
  // milliseconds, an adapter's buffer polled over USB), one that leaves them
  // longer has its port closed. An adapter's buffer may hand bytes
  // from before a switch over after it: staleAfterSwitch of the last bytes
  // sent before each switch then reach the holder again, as read at the old
  // rate.
  UnreadLoss(const std::string& path, int masterFd, std::chrono::milliseconds leftLying,
             std::size_t staleAfterSwitch);
  ~UnreadLoss();
  UnreadLoss(const UnreadLoss&) = delete;
  UnreadLoss& operator=(const UnreadLoss&) = delete;

  // The bytes that were written, for staleAfterSwitch.
  void Written(const std::uint8_t* bytes, std::size_t count);

private:
  static std::optional<speed_t> Speed(int fd);
  void Watch(std::optional<speed_t> rate);
  std::size_t Unread() const;
  void Discard();

  const std::string path_;
  const int masterFd_;
  const std::size_t staleAfterSwitch_;
  const std::chrono::milliseconds leftLying_;
  int otherEnd_ = -1;

  std::mutex mutex_;
  std::deque<std::uint8_t> lastSent_;
  bool stopping_ = false;
  std::condition_variable stop_;
  std::thread watch_;
};

}  // namespace sim
