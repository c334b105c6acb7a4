/*
 * Gives a test the master side of a pseudo-terminal while the program under test opens the slave
 * by its path. An inotify watch on that path counts the openings, a background thread can feed the
 * master over and over, and a scoped environment variable carries the port map. The repeating
 * writer borrows the master's descriptor, so it has to go before the terminal is hung up or
 * destroyed.
 */
#include "tests/support/Pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

TPty::TPty() {
  char name[256];
  termios raw{};
  cfmakeraw(&raw);
  int slave = -1;
  if (openpty(&master_, &slave, name, &raw, nullptr) != 0) Fail("openpty");
  slavePath_ = name;
  close(slave);
  // A copy inherited by a program that the test starts would keep the terminal alive after
  // HangUp().
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  openWatch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (openWatch_ < 0) Fail("inotify_init1");
  // Added after openpty has opened the slave, so that opening is not counted.
  if (inotify_add_watch(openWatch_, slavePath_.c_str(), IN_OPEN) < 0) Fail("watching the openings of " + slavePath_);
}

TPty::~TPty() {
  if (master_ >= 0) close(master_);
  close(openWatch_);
}

// Drains the events queued since the last call into a running total, which is why openings_ is
// mutable.
int TPty::Openings() const {
  alignas(inotify_event) char events[4096];
  ssize_t n;
  while ((n = read(openWatch_, events, sizeof events)) > 0) {
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if (event->mask & IN_OPEN) ++openings_;
      // Events vary in length: a fixed header, then len bytes of name.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  // An empty queue on the non-blocking descriptor ends the loop with EAGAIN; another error is a
  // real failure.
  if (errno != EAGAIN) Fail("reading the openings of " + slavePath_);
  return openings_;
}

// Runs request on a descriptor of the slave opened for the moment.
void TPty::OnSlave(const std::string& what, const std::function<int(int)>& request) const {
  const int slave = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave < 0) Fail("open " + slavePath_);
  const int result = request(slave);
  // Closing the slave may overwrite the errno that Fail() reports.
  const int error = errno;
  close(slave);
  errno = error;
  if (result != 0) Fail(what + " of " + slavePath_);
}

bool TPty::Exclusive() const {
  int exclusive = 0;
  OnSlave("reading the exclusive flag", [&](int slave) { return ioctl(slave, TIOCGEXCL, &exclusive); });
  return exclusive != 0;
}

void TPty::SetExclusive(bool exclusive) {
  OnSlave("setting the exclusive flag", [&](int slave) { return ioctl(slave, exclusive ? TIOCEXCL : TIOCNXCL); });
}

void TPty::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("write to pseudo-terminal master " + slavePath_);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string TPty::ReadSent() {
  std::string sent;
  const int flags = fcntl(master_, F_GETFL);
  // Without this the last read would wait for more bytes; the former flags come back afterwards.
  fcntl(master_, F_SETFL, flags | O_NONBLOCK);
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    // Also ends on the EIO that Linux gives when nobody has the slave open.
    if (n <= 0) break;
    sent.append(buffer, static_cast<std::size_t>(n));
  }
  fcntl(master_, F_SETFL, flags);
  return sent;
}

void TPty::HangUp() {
  if (master_ >= 0) close(master_);
  // Keeps the destructor from closing a descriptor number that may belong to something else by
  // then.
  master_ = -1;
}

struct TRepeatingWriter::TImpl {
  TImpl(int masterFd, std::string bytes, std::chrono::microseconds pauseBetween)
      : fd(masterFd), pattern(std::move(bytes)), pause(pauseBetween) {}

  int fd;
  std::string pattern;
  std::chrono::microseconds pause;
  std::atomic<bool> stop{false};
  std::thread thread;

  void Run() {
    while (!stop) {
      std::string_view pending = pattern;
      while (!pending.empty() && !stop) {
        const ssize_t n = write(fd, pending.data(), pending.size());
        if (n > 0) {
          pending.remove_prefix(static_cast<std::size_t>(n));
          continue;
        }
        pollfd p{fd, POLLOUT, 0};
        // The 5 ms limit lets the loop notice stop even if nobody ever empties the terminal.
        poll(&p, 1, 5);
      }
      if (pause.count() > 0) std::this_thread::sleep_for(pause);
    }
  }
};

TRepeatingWriter::TRepeatingWriter(TPty& pty, std::string pattern, std::chrono::microseconds pause)
    : impl_(std::make_unique<TImpl>(pty.MasterFd(), std::move(pattern), pause)) {
  // Set before the thread starts: a write blocked on a full terminal would never look at stop, and
  // the destructor's join would hang.
  fcntl(impl_->fd, F_SETFL, fcntl(impl_->fd, F_GETFL) | O_NONBLOCK);
  impl_->thread = std::thread([this] { impl_->Run(); });
}

TRepeatingWriter::~TRepeatingWriter() {
  impl_->stop = true;
  impl_->thread.join();
}

TScopedPortMap::TScopedPortMap(const std::string& text) {
  if (const char* old = std::getenv("DOZEDODUR_PORTS")) previous_ = old;
  setenv("DOZEDODUR_PORTS", text.c_str(), 1);
}

TScopedPortMap::~TScopedPortMap() {
  // An empty former value is restored as empty; only a variable that was not set at all is
  // removed.
  if (previous_)
    setenv("DOZEDODUR_PORTS", previous_->c_str(), 1);
  else
    unsetenv("DOZEDODUR_PORTS");
}

}  // namespace testsupport
