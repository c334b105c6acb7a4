/*
 * Starts a child process that stands in for another program and holds a device as its standard
 * input. The constructor may first make a temporary folder with a symlink that gives the process
 * its name, then forks and waits on a close-on-exec pipe, so it returns after exec has succeeded
 * or throws. End() undoes both halves: it kills and reaps the child and removes the folder, and it
 * serves the destructor as well as the failure paths from the fork on.
 */
#include "tests/support/OtherProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace testsupport {

namespace {

// A process is named after the file it was started from: a link to the
// program named so, in a folder of its own.
std::string LinkTo(const std::string& program, const std::string& folder, const std::string& name) {
  for (const std::string& path : {"/usr/bin/" + program, "/bin/" + program}) {
    if (access(path.c_str(), X_OK) != 0) continue;
    const std::string link = folder + "/" + name;
    if (symlink(path.c_str(), link.c_str()) != 0)
      throw std::runtime_error("linking " + link + ": " + std::strerror(errno));
    return link;
  }
  throw std::runtime_error("no " + program + " program in /usr/bin or /bin");
}

}  // namespace

TOtherProgram::TOtherProgram(const std::string& device, TLock lock, const std::string& name)
    : TOtherProgram(device, lock, name, false) {}

TOtherProgram TOtherProgram::NamingDevice(const std::string& device, const std::string& name) {
  // Returned as a temporary, so the object is built in the caller's place; its deleted copy
  // constructor is not needed.
  return TOtherProgram(device, kNoLock, name, true);
}

TOtherProgram::TOtherProgram(const std::string& device, TLock lock, const std::string& name, bool namesDevice) {
  const char* const original = namesDevice ? "cat" : "sleep";
  std::string program = original;
  if (!name.empty()) {
    char folder[] = "/tmp/dozedodur-program-XXXXXX";
    if (mkdtemp(folder) == nullptr) throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    folder_ = folder;
    program = LinkTo(original, folder_, name);
  }
  const std::string argument = namesDevice ? device : "600";
  // The child writes errno into the pipe if it fails; the pipe closes
  // without a byte once sleep runs.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  pid_ = fork();
  if (pid_ < 0) {
    // End() makes system calls of its own, so errno is kept for the message first.
    const int error = errno;
    End();
    throw std::runtime_error(std::string("fork: ") + std::strerror(error));
  }
  if (pid_ == 0) {
    close(report[0]);
    int error = 0;
    if (!device.empty()) {
      const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      // The flock belongs to the open file description, so it outlives exec through descriptor 0.
      if (fd < 0 || (lock == kFlock && flock(fd, LOCK_EX | LOCK_NB) != 0) || dup2(fd, 0) != 0) error = errno;
    }
    if (error == 0) execlp(program.c_str(), program.c_str(), argument.c_str(), static_cast<char*>(nullptr));
    if (error == 0) error = errno;
    [[maybe_unused]] const ssize_t written = write(report[1], &error, sizeof error);
    // Unlike exit(), this runs none of the handlers and flushes none of the stdio buffers copied
    // from the test.
    _exit(127);
  }
  // While the parent held its own write end, the read below would never see the end of the pipe.
  close(report[1]);
  int error = 0;
  ssize_t n;
  do {
    n = read(report[0], &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  close(report[0]);
  if (n != 0) {
    End();
    throw std::runtime_error("starting " + program + " on " + device + ": " + std::strerror(error));
  }
}

TOtherProgram::~TOtherProgram() { End(); }

void TOtherProgram::End() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    // A second End() then signals nobody, not even a new process with the same number.
    pid_ = -1;
  }
  if (!folder_.empty()) {
    std::filesystem::remove_all(folder_);
    folder_.clear();
  }
}

}  // namespace testsupport
