#include "tests/support/OtherProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace testsupport {

TOtherProgram::TOtherProgram(const std::string& device, TLock lock) {
  // The child writes errno into the pipe if it fails; the pipe closes
  // without a byte once sleep runs.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) {
    close(report[0]);
    int error = 0;
    if (!device.empty()) {
      const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      if (fd < 0 || (lock == kFlock && flock(fd, LOCK_EX | LOCK_NB) != 0) || dup2(fd, 0) != 0) error = errno;
    }
    if (error == 0) execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
    if (error == 0) error = errno;
    [[maybe_unused]] const ssize_t written = write(report[1], &error, sizeof error);
    _exit(127);
  }
  close(report[1]);
  int error = 0;
  ssize_t n;
  do {
    n = read(report[0], &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  close(report[0]);
  if (n != 0) {
    End();
    throw std::runtime_error("starting sleep on " + device + ": " + std::strerror(error));
  }
}

TOtherProgram::~TOtherProgram() { End(); }

void TOtherProgram::End() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

}  // namespace testsupport
