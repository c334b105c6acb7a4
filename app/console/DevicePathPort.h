#pragma once
// A device named by its path. The port layer opens ports by COM number, so
// for as long as this object lives the path is the port map of this process
// alone (nothing outside the process sees it), under one number.
#include <cstdint>
#include <memory>
#include <string>

namespace console {

class TDevicePathPort {
public:
  // Throws std::invalid_argument for a path the port map cannot hold.
  explicit TDevicePathPort(const std::string& path);
  ~TDevicePathPort();
  TDevicePathPort(const TDevicePathPort&) = delete;
  TDevicePathPort& operator=(const TDevicePathPort&) = delete;

  std::uint16_t ComNumber() const;

private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

}  // namespace console
