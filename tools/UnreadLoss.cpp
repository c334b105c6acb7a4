/*
 * Runs a thread that compares the line's speed and the number of unread bytes with those of its
 * previous look, and discards input when the speed has changed or the count has not fallen for too
 * long. Watch holds mutex_ except while it waits, so Written, called by the writing side, can add
 * to lastSent_ only between looks.
 */
#include "UnreadLoss.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <optional>
#include <system_error>
#include <vector>

#include "ThrowErrno.h"

namespace sim {

std::optional<speed_t> UnreadLoss::Speed(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return std::nullopt;
  return cfgetispeed(&t);
}

UnreadLoss::UnreadLoss(const std::string& path, int masterFd, std::chrono::milliseconds leftLying,
                       std::size_t staleAfterSwitch)
    : path_(path), masterFd_(masterFd), staleAfterSwitch_(staleAfterSwitch), leftLying_(leftLying) {
  // Opened before the thread starts, because Unread and Discard work on this end's input queue.
  otherEnd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (otherEnd_ < 0) ThrowErrno("cannot open " + path);
  // Read here, not on the thread: a switch before it runs is a switch too.
  watch_ = std::thread([this, rate = Speed(masterFd)] { Watch(rate); });
}

UnreadLoss::~UnreadLoss() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock, so the thread cannot miss it between testing stopping_ and going to
    // sleep.
    stopping_ = true;
  }
  stop_.notify_all();
  // Joined before the close, as the thread still uses otherEnd_.
  watch_.join();
  close(otherEnd_);
}

std::size_t UnreadLoss::Unread() const {
  int counted = 0;
  if (ioctl(otherEnd_, FIONREAD, &counted) != 0) ThrowErrno("cannot count the unread bytes of " + path_);
  return static_cast<std::size_t>(counted);
}

void UnreadLoss::Discard() {
  if (tcflush(otherEnd_, TCIFLUSH) != 0) ThrowErrno("cannot discard the unread bytes of " + path_);
}

void UnreadLoss::Written(const std::uint8_t* bytes, std::size_t count) {
  if (staleAfterSwitch_ == 0) return;
  const std::lock_guard lock(mutex_);
  // Keeps the newest bytes only: with a limit of 4, sending 1 to 6 leaves 3 to 6.
  lastSent_.insert(lastSent_.end(), bytes, bytes + count);
  while (lastSent_.size() > staleAfterSwitch_) lastSent_.pop_front();
}

void UnreadLoss::Watch(std::optional<speed_t> rate) {
  using Clock = std::chrono::steady_clock;
  std::unique_lock lock(mutex_);
  std::size_t unreadBefore = 0;
  std::size_t staleKept = 0;  // an adapter's buffer keeps them until read
  Clock::time_point lastRead = Clock::now();
  try {
    // False after a millisecond without a stop, which is the time for a look; true ends the loop.
    while (!stop_.wait_for(lock, kLook, [this] { return stopping_; })) {
      const auto now = Clock::now();
      const std::optional<speed_t> speed = Speed(masterFd_);
      std::size_t unread = Unread();
      if (speed != rate) {
        rate = speed;
        // Discarding comes first, so that the stale bytes are not flushed too and precede anything
        // sent later.
        Discard();
        const std::vector<std::uint8_t> stale(lastSent_.begin(), lastSent_.end());
        if (!stale.empty() && write(masterFd_, stale.data(), stale.size()) < 0)
          ThrowErrno("cannot write the stale bytes to " + path_);
        unread = 0;
        staleKept = stale.size();
        lastRead = now;
      } else if (unread == 0 || unread < unreadBefore) {
        lastRead = now;
        // No more stale bytes can remain than are unread: 5 kept with 3 unread become 3.
        if (unread < unreadBefore) staleKept = std::min(staleKept, unread);
      } else if (unread > staleKept && now - lastRead >= leftLying_) {
        // Stale bytes alone never lead here. With 5 of them, 3 newer ones left lying make 8, and
        // all 8 are discarded.
        Discard();
        unread = 0;
        staleKept = 0;
        lastRead = now;
      }
      unreadBefore = unread;
    }
  } catch (const std::system_error& e) {
    // An exception leaving the thread would terminate the program, so a failure ends only the
    // watching.
    std::cerr << "receiver_sim: " << e.what() << "; unread bytes are kept from now on\n";
  }
}

}  // namespace sim
