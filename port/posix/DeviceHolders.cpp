/*
 * Finds a process that has a character device open by walking /proc, and tells whether a process
 * lives and what it is called. FindDeviceHolder goes through the numeric folders, HoldsDevice
 * through the descriptors of one process, and the first match ends the search. What cannot be read
 * counts as not holding, so an empty result means that no holder was seen, not that there is none.
 */
#include "port/posix/DeviceHolders.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <fstream>
#include <iostream>
#include <memory>

#include "port/posix/Posix.h"

namespace port {

namespace {

using TDir = std::unique_ptr<DIR, int (*)(DIR*)>;

// A null DIR is not passed to closedir, since unique_ptr skips its deleter for null; callers test
// the result.
TDir OpenDir(const std::string& path) { return TDir(opendir(path.c_str()), closedir); }

// Entries such as "self" or "meminfo" give nothing; "4242" grows through 4, 42 and 424 to 4242.
std::optional<pid_t> ProcessIdOf(const char* name) {
  long pid = 0;
  for (const char* c = name; *c != '\0'; ++c) {
    if (!std::isdigit(static_cast<unsigned char>(*c))) return std::nullopt;
    pid = pid * 10 + (*c - '0');
    if (pid > 0x7fffffff) return std::nullopt;
  }
  if (pid < 1) return std::nullopt;
  return static_cast<pid_t>(pid);
}

// Only descriptors of nodes under /dev are looked at: a file on a network or
// user-space file system could keep stat() waiting.
bool IsDescriptorOf(const std::string& link, dev_t device) {
  // Only the first five characters are compared, so a target cut short by this small buffer does
  // no harm.
  char target[16];
  const ssize_t n = readlink(link.c_str(), target, sizeof target);
  if (n < 5 || std::string_view(target, 5) != "/dev/") return false;
  struct stat info {};
  // st_rdev is the number of the device the node stands for, which is why two nodes with different
  // paths still match.
  return stat(link.c_str(), &info) == 0 && S_ISCHR(info.st_mode) && info.st_rdev == device;
}

bool HoldsDevice(pid_t pid, dev_t device) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  // Another user's process (unless this is root), or one that has just ended.
  const TDir descriptors = OpenDir(folder);
  if (!descriptors) return false;
  while (const dirent* entry = readdir(descriptors.get())) {
    if (entry->d_name[0] == '.') continue;
    if (IsDescriptorOf(folder + "/" + entry->d_name, device)) return true;
  }
  return false;
}

}  // namespace

std::optional<pid_t> FindDeviceHolder(const std::string& devicePath) {
  struct stat node {};
  if (stat(devicePath.c_str(), &node) != 0 || !S_ISCHR(node.st_mode)) return std::nullopt;
  const TDir processes = OpenDir("/proc");
  if (!processes) {
    std::cerr << "port: " << devicePath << ": other programs holding the device cannot be seen: /proc: "
              << SystemReason(errno) << '\n';
    return std::nullopt;
  }
  while (const dirent* entry = readdir(processes.get())) {
    const auto pid = ProcessIdOf(entry->d_name);
    if (pid && HoldsDevice(*pid, node.st_rdev)) return pid;
  }
  return std::nullopt;
}

// Signal 0 delivers nothing and only checks the target. EPERM means that the process exists but
// belongs to another user, so it counts as alive.
bool ProcessAlive(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

std::optional<std::string> ProcessName(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  if (std::getline(comm, name) && !name.empty()) return name;
  return std::nullopt;
}

std::string HeldBy(pid_t pid) {
  std::string text = "held by process " + std::to_string(pid);
  if (const auto name = ProcessName(pid)) text += " (" + *name + ")";
  return text;
}

}  // namespace port
