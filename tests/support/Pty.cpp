#include "tests/support/Pty.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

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
  fcntl(master_, F_SETFD, FD_CLOEXEC);
}

TPty::~TPty() {
  if (master_ >= 0) close(master_);
}

// Runs request on a descriptor of the slave opened for the moment.
void TPty::OnSlave(const std::string& what, const std::function<int(int)>& request) const {
  const int slave = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave < 0) Fail("open " + slavePath_);
  const int result = request(slave);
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
  fcntl(master_, F_SETFL, flags | O_NONBLOCK);
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    sent.append(buffer, static_cast<std::size_t>(n));
  }
  fcntl(master_, F_SETFL, flags);
  return sent;
}

void TPty::HangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

std::string PortMapText(const std::vector<std::pair<std::uint16_t, std::string>>& entries) {
  std::string text;
  for (const auto& [number, path] : entries) {
    if (!text.empty()) text += ',';
    text += "COM" + std::to_string(number) + "=" + path;
  }
  return text;
}

TScopedPortMap::TScopedPortMap(const std::string& text) {
  if (const char* old = std::getenv("DOZEDODUR_PORTS")) previous_ = old;
  setenv("DOZEDODUR_PORTS", text.c_str(), 1);
}

TScopedPortMap::~TScopedPortMap() {
  if (previous_)
    setenv("DOZEDODUR_PORTS", previous_->c_str(), 1);
  else
    unsetenv("DOZEDODUR_PORTS");
}

}  // namespace testsupport
