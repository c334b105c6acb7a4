/*
 * Gathers what /proc and /sys show about processes and kernel consoles, from which
 * UnseenHolderClues makes the note on a device's unseen holder. UnseenHolderNote reads both afresh
 * at each call; the helpers read a file whole and split it into parts. A file that cannot be
 * opened reads as empty text.
 */
#include "app/UnseenHolder.h"

#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Runs of separators count as one, so no part is ever empty; an empty command-line argument is
// dropped.
std::vector<std::string> Split(const std::string& text, bool (*isSeparator)(char)) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (!isSeparator(c)) {
      part += c;
    } else if (!part.empty()) {
      parts.push_back(part);
      part.clear();
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

bool IsNul(char c) { return c == '\0'; }
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Every process's name and command line, which /proc shows to every user
// (unless mounted with hidepid, when only one's own are there).
std::vector<TSeenProcess> SeenProcesses() {
  std::vector<TSeenProcess> processes;
  const std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
  if (!proc) return processes;
  const long self = getpid();
  while (const dirent* entry = readdir(proc.get())) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Only folders named by a number are processes: "self" gives 0 and is passed over.
    if (pid <= 0 || *end != '\0' || pid == self) continue;
    const std::string folder = "/proc/" + std::string(entry->d_name);
    std::string name = FileText(folder + "/comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    if (name.empty()) continue;  // ended meanwhile
    processes.push_back({pid, name, Split(FileText(folder + "/cmdline"), IsNul)});
  }
  return processes;
}

// The kernel's consoles: what it uses now, and what it was started with
// ("console=ttyS0,115200").
std::vector<std::string> Consoles() {
  std::vector<std::string> consoles = Split(FileText("/sys/class/tty/console/active"), IsSpace);
  // In "console=ttyS0,115200" the comma is at 13, and 13 less 8 leaves five characters, "ttyS0";
  // without a comma the length is huge and takes the rest.
  for (const std::string& word : Split(FileText("/proc/cmdline"), IsSpace))
    if (word.starts_with("console=")) consoles.push_back(word.substr(8, word.find(',') - 8));
  return consoles;
}

}  // namespace

std::string UnseenHolderNote(const std::string& devicePath, bool busy) {
  if (devicePath.empty() || geteuid() == 0) return {};
  std::error_code error;
  // Follows links, so that a link to /dev/ttyUSB0 yields ttyUSB0; if that fails, the last part of
  // the given path serves.
  const std::filesystem::path node = std::filesystem::canonical(devicePath, error);
  const std::string deviceName = (error ? std::filesystem::path(devicePath) : node).filename().string();
  return UnseenHolderClues(devicePath, deviceName, busy, {SeenProcesses(), Consoles()});
}
