#pragma once
// What to do about the programs known to take serial ports: one line each,
// the same sentences as README.md's troubleshooting guide. Written after the
// reason when such a program holds the port, or when an adapter plugged in
// has no driver.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The advice for a holding process, by its name as the system shows it
// (/proc/<pid>/comm); nothing for a program not known to take ports.
std::optional<std::string> HolderAdvice(std::string_view processName);

// The advice for a known program that runs here, when the port's holder
// cannot be seen: nothing for a program that is no clue to the device
// ("ttyS0", the name under /dev), such as one that never takes built-in UARTs.
std::optional<std::string> RunningCulpritAdvice(std::string_view processName, std::string_view deviceName);

// One line for each USB serial adapter ("1a86:7523") plugged in with no
// driver holding it, without a newline after the last; empty for none.
std::string DriverlessAdapterNote(const std::vector<std::string>& adapters);

// The note for the adapters of this system (none on Windows, where the
// system does not tell).
std::string DriverlessAdapterNote();
