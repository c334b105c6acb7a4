/*
 * Owns the descriptor the receiver writes to, together with its optional symbolic link and
 * UnreadLoss watcher. The two factories wrap the descriptor in an object as soon as it is open, so
 * a later failure that throws still closes it. Write never waits for a reader: it stops at a full
 * queue, and passes what was taken to the watcher if LoseUnread has set one up.
 */
#include "SerialOutput.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "ThrowErrno.h"

namespace sim {

namespace {

void MakeRaw(int fd, const std::string& name, bool set4800) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) ThrowErrno("cannot read the line settings of " + name);
  cfmakeraw(&t);
  if (set4800) {
    // Clearing CSTOPB gives one stop bit, clearing PARENB no parity and clearing CRTSCTS no
    // hardware flow control. CLOCAL below makes the port ignore the modem control lines.
    t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS | CSIZE);
    t.c_cflag |= CS8 | CLOCAL;
    if (cfsetispeed(&t, B4800) != 0 || cfsetospeed(&t, B4800) != 0) ThrowErrno("cannot set 4800 baud on " + name);
  }
  if (tcsetattr(fd, TCSANOW, &t) != 0) ThrowErrno("cannot set the line settings of " + name);
}

}  // namespace

SerialOutput::SerialOutput(int fd, std::string path, std::string linkPath)
    : fd_(fd), path_(std::move(path)), linkPath_(std::move(linkPath)) {}

// The source is left with -1 and an empty link path, so its destructor neither closes the
// descriptor nor removes the link that now belong to this object.
SerialOutput::SerialOutput(SerialOutput&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      pseudoTerminal_(other.pseudoTerminal_),
      path_(std::move(other.path_)),
      linkPath_(std::exchange(other.linkPath_, {})),
      unreadLoss_(std::move(other.unreadLoss_)) {}

SerialOutput::~SerialOutput() {
  if (!linkPath_.empty() && unlink(linkPath_.c_str()) != 0) {
    std::cerr << "receiver_sim: cannot remove the link " << linkPath_ << ": " << std::strerror(errno) << '\n';
  }
  // The watcher's thread uses fd_, so it has to be joined before the descriptor is closed and its
  // number can be reused.
  unreadLoss_.reset();
  if (fd_ >= 0) close(fd_);
}

SerialOutput SerialOutput::NewPseudoTerminal(const std::string& linkPath) {
  // O_NOCTTY keeps the terminal from becoming the simulator's controlling terminal; O_NONBLOCK
  // lets Write and TakeWhatThePortSent return instead of waiting.
  const int fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) ThrowErrno("cannot create a pseudo-terminal");
  SerialOutput out(fd, {}, {});
  if (grantpt(fd) != 0 || unlockpt(fd) != 0) ThrowErrno("cannot unlock the pseudo-terminal");
  const char* name = ptsname(fd);
  if (name == nullptr) ThrowErrno("cannot name the pseudo-terminal");
  // Copied at once, as ptsname may return a static buffer that its next call overwrites.
  out.path_ = name;
  out.pseudoTerminal_ = true;
  // Raw, so that nothing written on this end is translated on its way.
  MakeRaw(fd, "the pseudo-terminal", false);
  // Once its other end has been opened and closed, this end reports a
  // hang-up whenever nobody holds that end open; a new pair does not.
  const int other = open(out.path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (other < 0) ThrowErrno("cannot open " + out.path_);
  close(other);
  if (!linkPath.empty()) {
    if (symlink(out.path_.c_str(), linkPath.c_str()) != 0) ThrowErrno("cannot make the link " + linkPath);
    // Set only once the link has been made: if symlink fails because the name is taken, the
    // destructor must not remove what was there before.
    out.linkPath_ = linkPath;
  }
  return out;
}

SerialOutput SerialOutput::OpenDevice(const std::string& path) {
  // Without O_NONBLOCK, opening a serial device can wait for a carrier signal.
  const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) ThrowErrno("cannot open " + path);
  SerialOutput out(fd, path, {});
  MakeRaw(fd, path, true);
  return out;
}

std::optional<int> SerialOutput::ReaderRate() const {
  termios t{};
  if (!pseudoTerminal_ || tcgetattr(fd_, &t) != 0) return std::nullopt;
  // The B constants are codes that need not equal the baud rate, hence the table.
  static constexpr std::pair<speed_t, int> kRates[] = {{B1200, 1200},   {B2400, 2400},   {B4800, 4800},
                                                       {B9600, 9600},   {B19200, 19200}, {B38400, 38400},
                                                       {B57600, 57600}, {B115200, 115200}, {B230400, 230400}};
  const speed_t speed = cfgetispeed(&t);
  for (const auto& [constant, rate] : kRates)
    if (constant == speed) return rate;
  return std::nullopt;
}

void SerialOutput::LoseUnread(std::chrono::milliseconds leftLying, std::size_t staleAfterSwitch) {
  if (!pseudoTerminal_) throw std::logic_error("unread bytes are counted on a pseudo-terminal only");
  // The watcher borrows fd_ and does not close it. Moving this object keeps the descriptor's
  // number, so the watcher stays valid.
  unreadLoss_ = std::make_unique<UnreadLoss>(path_, fd_, leftLying, staleAfterSwitch);
}

// Reads until nothing is left: an empty queue gives an error at once on the non-blocking
// descriptor, which ends the loop like a hang-up does. For a device the result is empty.
std::string SerialOutput::TakeWhatThePortSent() {
  std::string sent;
  if (!pseudoTerminal_) return sent;
  char buffer[256];
  ssize_t n = 0;
  while ((n = read(fd_, buffer, sizeof buffer)) > 0) sent.append(buffer, static_cast<std::size_t>(n));
  return sent;
}

bool SerialOutput::NobodyHoldsTheOtherEnd() const {
  pollfd p{fd_, POLLOUT, 0};
  // The zero timeout makes this a look, not a wait. POLLHUP is reported without being asked for,
  // and poll also returns 1 when the end is merely writable, so the flag itself has to be tested.
  return poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0;
}

std::size_t SerialOutput::Write(const std::uint8_t* bytes, std::size_t count) {
  // With a watcher the test is skipped, since the watcher itself holds the other end open.
  if (!unreadLoss_ && pseudoTerminal_ && NobodyHoldsTheOtherEnd()) {
    return 0;
  }
  std::size_t done = 0;
  while (done < count) {
    // The kernel may take only a part: of 60 bytes it takes 40, the next turn offers the other 20,
    // and if the queue is full by then the result is 40.
    const ssize_t n = write(fd_, bytes + done, count - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      ThrowErrno("cannot write to " + path_);
    } else {
      break;
    }
  }
  // Only the bytes taken count as sent; the lost rest must not come back as stale bytes.
  if (unreadLoss_) unreadLoss_->Written(bytes, done);
  return done;
}

}  // namespace sim
