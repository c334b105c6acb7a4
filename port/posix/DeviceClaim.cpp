/*
 * Decides whether this process may open a serial device and keeps a lock file in place while it
 * does. ClaimDevice looks at an existing lock file first, then for open descriptors, and creates
 * its own file last; a live holder found on either path ends in EAlreadyOpen. The path of the
 * created file travels in the returned TDeviceClaim, whose destruction removes the file. An empty
 * path stands for a claim without a lock file.
 */
#include "port/posix/DeviceClaim.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <iostream>
#include <set>
#include <utility>

#include "port/SerialException.h"
#include "port/posix/DeviceHolders.h"
#include "port/posix/LockFile.h"
#include "port/posix/Posix.h"
#include "port/posix/Sysfs.h"

namespace port {

namespace {

// sysfs knows the class of most character devices; pseudo-terminals are not
// listed there and count as terminals.
bool MayBeTerminal(const std::string& devicePath) {
  struct stat node {};
  // stat follows links, so a link is judged by the node it leads to; a path that leads nowhere
  // gives false and so an empty claim.
  if (stat(devicePath.c_str(), &node) != 0 || !S_ISCHR(node.st_mode)) return false;
  // A node with major 188 and minor 0 is looked up as dev/char/188:0/subsystem, a link whose last
  // component is the class.
  const std::string link = std::string(kSysfsRoot) + "/dev/char/" + std::to_string(major(node.st_rdev)) + ":" +
                           std::to_string(minor(node.st_rdev)) + "/subsystem";
  char target[PATH_MAX];
  // readlink writes no terminating NUL, so the string below is built from the returned length.
  const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
  if (n < 0) return true;
  const std::string subsystem(target, static_cast<std::size_t>(n));
  return subsystem.substr(subsystem.rfind('/') + 1) == "tty";
}

// Returns false when the lock file stays: it cannot be removed.
bool RemoveStaleLock(const std::string& lockPath, const std::string& why) {
  std::cerr << "port: taking over the lock file " << lockPath << ": " << why << '\n';
  // ENOENT counts as success: someone else removed the file first, and the name is free either
  // way.
  if (unlink(lockPath.c_str()) == 0 || errno == ENOENT) return true;
  std::cerr << "port: removing the lock file " << lockPath << " failed: " << SystemReason(errno)
            << "; the port is opened without a lock file\n";
  return false;
}

void ReportNoLockFile(const std::string& directory, int error) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  std::lock_guard lock(mutex);
  // insert reports false for a folder already in the set, which keeps the message to one per
  // folder across threads.
  if (!reported.insert(directory).second) return;
  std::cerr << "port: no lock file can be made in " << directory << " (" << SystemReason(error)
            << "); ports are opened without one\n";
}

}  // namespace

TDeviceClaim::~TDeviceClaim() {
  if (!lockPath_.empty()) RemoveOwnLockFile(lockPath_);
}

// exchange leaves the source with an empty path, so just one of the two objects removes the file.
TDeviceClaim::TDeviceClaim(TDeviceClaim&& other) noexcept : lockPath_(std::exchange(other.lockPath_, {})) {}

TDeviceClaim& TDeviceClaim::operator=(TDeviceClaim&& other) noexcept {
  // Without this test a self-move would delete the lock file while the claim still carried its
  // path.
  if (this != &other) {
    if (!lockPath_.empty()) RemoveOwnLockFile(lockPath_);
    lockPath_ = std::exchange(other.lockPath_, {});
  }
  return *this;
}

TDeviceClaim ClaimDevice(const std::string& devicePath) {
  if (!MayBeTerminal(devicePath)) return {};
  const std::string directory = LockDirectory();
  const std::string lockPath = LockFilePath(directory, devicePath);
  bool mayLock = true;
  // A second round only when another program made the lock file between
  // this one's look and its own attempt.
  for (int round = 0;; ++round) {
    const TLockFileState lock = ReadLockFile(lockPath);
    switch (lock.kind) {
      case TLockFileState::kOwned:
        // This process counts too: a second claim of a device it has already locked is refused
        // here.
        if (ProcessAlive(lock.owner))
          throw EAlreadyOpen(devicePath + ": " + HeldBy(lock.owner) + " (" + lockPath + ")",
                             ProcessName(lock.owner).value_or(""));
        mayLock = RemoveStaleLock(lockPath, "process " + std::to_string(lock.owner) + " has ended");
        break;
      case TLockFileState::kMeaningless:
        mayLock = RemoveStaleLock(lockPath, "it names no process");
        break;
      case TLockFileState::kUnreadable:
        // With no owner to check, the lock is taken to be in force.
        throw EAlreadyOpen(devicePath + ": locked by another program (" + lockPath + " cannot be read: " +
                           SystemReason(lock.error) + ")");
      case TLockFileState::kAbsent:
        break;
    }
    // Searched even when no lock file was found, and before one is created, so that a refusal here
    // leaves no file of ours behind.
    if (const auto holder = FindDeviceHolder(devicePath))
      throw EAlreadyOpen(devicePath + ": " + HeldBy(*holder), ProcessName(*holder).value_or(""));
    if (!mayLock) return {};
    const int error = CreateLockFile(lockPath);
    if (error == 0) return TDeviceClaim(lockPath);
    // With EEXIST in round 0 the loop reads the new lock file, so that round 1 can name its owner;
    // a second EEXIST gives up.
    if (error != EEXIST) {
      ReportNoLockFile(directory, error);
      return {};
    }
    if (round > 0) throw EAlreadyOpen(devicePath + ": another program locked it at the same moment (" + lockPath + ")");
  }
}

}  // namespace port
