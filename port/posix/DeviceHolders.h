#pragma once
// Which process has a device open, as /proc tells it: the programs that
// neither lock the device nor leave a lock file are found here.
#include <sys/types.h>

#include <optional>
#include <string>

namespace port {

// A process with a descriptor of the same device (the same device number,
// whatever the path it was opened by), this process included. Processes whose
// descriptors this user may not read are not seen.
std::optional<pid_t> FindDeviceHolder(const std::string& devicePath);

// True unless the process is known to be gone.
bool ProcessAlive(pid_t pid);

// The process's name, from /proc/<pid>/comm; nothing when it cannot be read.
std::optional<std::string> ProcessName(pid_t pid);

// "held by process 4242 (chart-plotter)"; the name from /proc/<pid>/comm, left out
// when it cannot be read.
std::string HeldBy(pid_t pid);

}  // namespace port
