#pragma once
// Another program on this machine: `sleep`, started by the test, holding a
// device open (plainly, or with flock as well) or just running; under a name
// of the test's choosing where it stands in for a program of that name; or
// `cat` reading the device that its command line names, as a getty does.
#include <sys/types.h>

#include <string>

namespace testsupport {

class TOtherProgram {
public:
  enum TLock { kNoLock, kFlock };

  // Returns once the program runs, with the device (if a path is given) open
  // as its standard input, named `name` (/proc/<pid>/comm) if one is given.
  // Throws std::runtime_error on failure.
  explicit TOtherProgram(const std::string& device = {}, TLock lock = kNoLock, const std::string& name = {});
  // `cat <device>` named `name`.
  static TOtherProgram NamingDevice(const std::string& device, const std::string& name);
  // Ends it, if that has not been done.
  ~TOtherProgram();
  TOtherProgram(const TOtherProgram&) = delete;
  TOtherProgram& operator=(const TOtherProgram&) = delete;

  pid_t Pid() const { return pid_; }
  // Kills the program and waits until it is gone.
  void End();

private:
  TOtherProgram(const std::string& device, TLock lock, const std::string& name, bool namesDevice);

  pid_t pid_ = -1;
  std::string folder_;  // of the link that gives the name
};

}  // namespace testsupport
