#pragma once
// Before a device is opened: no other program may hold it, by a lock file or
// by an open descriptor. While it is open, this process's lock file says so
// to the others.
#include <string>

namespace port {

// Owns this process's lock file of a device, if it made one, and removes it
// at destruction.
class TDeviceClaim {
public:
  TDeviceClaim() = default;
  explicit TDeviceClaim(std::string lockPath) : lockPath_(std::move(lockPath)) {}
  ~TDeviceClaim();
  TDeviceClaim(TDeviceClaim&& other) noexcept;
  TDeviceClaim& operator=(TDeviceClaim&& other) noexcept;
  TDeviceClaim(const TDeviceClaim&) = delete;
  TDeviceClaim& operator=(const TDeviceClaim&) = delete;

private:
  std::string lockPath_;
};

// Raises EAlreadyOpen naming the holder. A lock file whose process has ended
// is taken over. Where no lock file can be made the claim goes on without
// one, and says so on standard error once per folder. Nodes that are no
// terminal are left to the opening, which refuses them.
TDeviceClaim ClaimDevice(const std::string& devicePath);

}  // namespace port
