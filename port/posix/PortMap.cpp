/*
 * Translates a COM number into a device path, from the list in an environment variable or, when
 * that is not set, from a built-in table. A set variable replaces the table as a whole, even when
 * its text is empty. DeviceNameFor keeps the last text and its parsed map between calls under a
 * mutex, and returns an empty string for a number without a mapping.
 */
#include "port/posix/PortMap.h"

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>

#include "port/Backend.h"

namespace port {

namespace {

void AddRange(TPortMap& map, std::uint16_t firstCom, const std::string& prefix, int count) {
  for (int i = 0; i < count; ++i)
    map.emplace(static_cast<std::uint16_t>(firstCom + i), prefix + std::to_string(i));
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// "COMn" (any letter case) with n in 1..kMaxMappedPort.
std::optional<std::uint16_t> ComNumberOf(std::string_view name) {
  // Three letters and one to three digits: n stays at 999 or below and cannot overflow before the
  // range check. "com12" gives 1, then 12.
  if (name.size() < 4 || name.size() > 6) return std::nullopt;
  for (std::size_t i = 0; i < 3; ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return std::nullopt;
  int n = 0;
  for (char c : name.substr(3)) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > kMaxMappedPort) return std::nullopt;
  return static_cast<std::uint16_t>(n);
}

}  // namespace

const TPortMap& DefaultPortMap() {
  static const TPortMap map = [] {
    TPortMap m;
    // The ranges must not overlap, because emplace keeps the first entry for a number: COM1 to
    // COM4, COM5, COM6 to COM21 and COM22 to COM37.
    AddRange(m, 1, "/dev/ttyS", 4);
    m.emplace(5, "/dev/ttyAMA0");
    AddRange(m, 6, "/dev/ttyUSB", 16);
    AddRange(m, 22, "/dev/ttyACM", 16);
    return m;
  }();
  return map;
}

// Faulty entries are reported and skipped, the others kept: "COM3=/dev/a,COM3=/dev/b" maps COM3 to
// /dev/a and reports the second entry.
TPortMap ParsePortMap(std::string_view text, std::ostream& errors) {
  TPortMap map;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view entry = Trimmed(text.substr(0, comma));
    // After the last entry the text becomes empty, which ends the loop; a trailing comma therefore
    // adds nothing.
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (entry.empty()) continue;

    auto reject = [&](const char* why) {
      errors << kPortMapVariable << ": ignoring \"" << entry << "\": " << why << '\n';
    };
    // The first equals sign divides the entry, so a path may contain further ones, but not a
    // comma.
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) {
      reject("expected COMn=path");
      continue;
    }
    const auto number = ComNumberOf(Trimmed(entry.substr(0, equals)));
    const std::string_view path = Trimmed(entry.substr(equals + 1));
    if (!number) {
      reject("the port must be COM1 to COM50");
    } else if (path.empty()) {
      reject("the device path is empty");
    } else if (!map.emplace(*number, std::string(path)).second) {
      reject("this port is already mapped");
    }
  }
  return map;
}

std::string DeviceNameFor(std::uint16_t number) {
  // The variable is read at every lookup, so that a changed list (tests set it
  // as they create pseudo-terminals) takes effect; each new text is parsed and
  // its faults reported once.
  static std::mutex mutex;
  static std::optional<std::string> lastText;
  static TPortMap userMap;

  std::lock_guard lock(mutex);
  const char* value = std::getenv(kPortMapVariable);
  if (value == nullptr) {
    // Forgetting the text makes a later setting of the same list count as new, with its faults
    // reported again.
    lastText.reset();
    const auto& defaults = DefaultPortMap();
    auto it = defaults.find(number);
    return it == defaults.end() ? std::string() : it->second;
  }
  // An empty optional differs from any text, so the first lookup parses even an empty list.
  if (lastText != value) {
    lastText = value;
    userMap = ParsePortMap(*lastText, std::cerr);
  }
  // The path is returned as a copy, so it stays valid when another thread replaces userMap after
  // the lock is released.
  auto it = userMap.find(number);
  return it == userMap.end() ? std::string() : it->second;
}

}  // namespace port
