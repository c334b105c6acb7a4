#pragma once
// Lock files in the folder that terminal programs share (/var/lock): a file
// LCK..ttyUSB0 names the process that has /dev/ttyUSB0 open. Programs that
// open a device without flock or TIOCEXCL still keep to these.
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace port {

inline constexpr const char* kLockDirVariable = "DOZEDODUR_LOCK_DIR";
inline constexpr const char* kDefaultLockDir = "/var/lock";

// DOZEDODUR_LOCK_DIR when set and not empty, else /var/lock.
std::string LockDirectory();

// The lock file of a device: LCK.. and the name of the device node that the
// path leads to, so that a link such as /dev/serial/by-id/... and the node it
// names share one lock.
std::string LockFilePath(const std::string& directory, const std::string& devicePath);

// "      4242\n": the process id, ten characters right-aligned.
std::string LockFileText(pid_t pid);

// The process a lock file names: text (leading blanks, digits, then the end
// or any blank) or the old binary form (a native int of exactly its size).
// Nothing for anything else, a process id below 1 included.
std::optional<pid_t> LockFileOwner(std::string_view content);

// What is found at a lock file's path.
struct TLockFileState {
  enum TKind { kAbsent, kOwned, kUnreadable, kMeaningless } kind;
  pid_t owner = 0;  // kOwned
  int error = 0;    // kUnreadable
};
TLockFileState ReadLockFile(const std::string& lockPath);

// Creates the lock file for this process atomically: a file of its own is
// written in full, then linked to the lock's name, which fails if the name
// exists. Returns 0, or the errno of the failure (EEXIST: someone else holds
// the name).
int CreateLockFile(const std::string& lockPath);

// Removes the lock file if it still names this process. Failures go to
// standard error.
void RemoveOwnLockFile(const std::string& lockPath) noexcept;

}  // namespace port
