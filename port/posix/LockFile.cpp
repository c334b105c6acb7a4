#include "port/posix/LockFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "port/posix/Posix.h"

namespace port {

namespace {

// The kernel's highest possible process id: a "binary" lock file whose
// number is larger is text that is not a process id.
constexpr long long kPidMaxLimit = 4 * 1024 * 1024;

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::optional<pid_t> TextOwner(std::string_view content) {
  // Text holds no NUL byte; a binary process id always does (its high byte),
  // though its low bytes may read as a digit and a space.
  if (content.find('\0') != std::string_view::npos) return std::nullopt;
  std::size_t i = 0;
  while (i < content.size() && content[i] == ' ') ++i;
  const std::size_t digits = i;
  long long pid = 0;
  while (i < content.size() && std::isdigit(static_cast<unsigned char>(content[i]))) {
    pid = pid * 10 + (content[i] - '0');
    if (pid > kPidMaxLimit) return std::nullopt;
    ++i;
  }
  if (i == digits) return std::nullopt;
  if (i < content.size() && !std::isspace(static_cast<unsigned char>(content[i]))) return std::nullopt;
  return static_cast<pid_t>(pid);
}

// Writes all of text, or returns the errno of the failure.
int WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

std::string LockDirectory() {
  const char* value = std::getenv(kLockDirVariable);
  return value != nullptr && *value != '\0' ? std::string(value) : std::string(kDefaultLockDir);
}

std::string LockFilePath(const std::string& directory, const std::string& devicePath) {
  char resolved[PATH_MAX];
  const std::string node = realpath(devicePath.c_str(), resolved) != nullptr ? std::string(resolved) : devicePath;
  return directory + "/LCK.." + BaseName(node);
}

std::string LockFileText(pid_t pid) {
  char text[16];
  std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
  return text;
}

std::optional<pid_t> LockFileOwner(std::string_view content) {
  std::optional<pid_t> pid = TextOwner(content);
  if (!pid && content.size() == sizeof(int)) {
    int binary = 0;
    std::memcpy(&binary, content.data(), sizeof binary);
    pid = static_cast<pid_t>(binary);
  }
  if (pid && (*pid < 1 || *pid > kPidMaxLimit)) return std::nullopt;
  return pid;
}

TLockFileState ReadLockFile(const std::string& lockPath) {
  const int fd = open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return {TLockFileState::kAbsent};
    return {TLockFileState::kUnreadable, 0, errno};
  }
  char buffer[128];
  ssize_t n;
  do {
    n = read(fd, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  const int error = errno;
  close(fd);
  if (n < 0) return {TLockFileState::kUnreadable, 0, error};
  const auto owner = LockFileOwner(std::string_view(buffer, static_cast<std::size_t>(n)));
  if (!owner) return {TLockFileState::kMeaningless};
  return {TLockFileState::kOwned, *owner};
}

int CreateLockFile(const std::string& lockPath) {
  // Threads of this process may lock other devices at the same moment: each
  // attempt writes a file of its own.
  static std::atomic<unsigned> attempt{0};
  const std::string directory = lockPath.substr(0, lockPath.rfind('/'));
  const std::string ownFile =
      directory + "/LTMP." + std::to_string(getpid()) + "." + std::to_string(attempt.fetch_add(1));
  const int fd = open(ownFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  // Readable by every program that checks the lock, whatever the umask.
  int error = fchmod(fd, 0644) == 0 ? 0 : errno;
  if (error == 0) error = WriteAll(fd, LockFileText(getpid()));
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && link(ownFile.c_str(), lockPath.c_str()) != 0) error = errno;
  if (unlink(ownFile.c_str()) != 0)
    std::cerr << "port: removing " << ownFile << " failed: " << SystemReason(errno) << '\n';
  return error;
}

void RemoveOwnLockFile(const std::string& lockPath) noexcept {
  const TLockFileState state = ReadLockFile(lockPath);
  if (state.kind == TLockFileState::kAbsent) {
    std::cerr << "port: the lock file " << lockPath << " was removed by someone else\n";
    return;
  }
  if (state.kind != TLockFileState::kOwned || state.owner != getpid()) {
    std::cerr << "port: " << lockPath << " no longer names this process; left in place\n";
    return;
  }
  if (unlink(lockPath.c_str()) != 0 && errno != ENOENT)
    std::cerr << "port: removing the lock file " << lockPath << " failed: " << SystemReason(errno) << '\n';
}

}  // namespace port
