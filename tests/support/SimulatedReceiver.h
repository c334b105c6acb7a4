#pragma once
// Under Wine: the Linux build's receiver simulator (DOZEDODUR_RECEIVER_SIM),
// run by tests/win32/pty-bridge.py with these options on a pseudo-terminal
// of its own, until this object goes. Throws std::runtime_error when it
// does not start.
#include <string>

namespace testsupport {

class TSimulatedReceiver {
public:
  explicit TSimulatedReceiver(const std::string& options);
  ~TSimulatedReceiver();
  TSimulatedReceiver(const TSimulatedReceiver&) = delete;
  TSimulatedReceiver& operator=(const TSimulatedReceiver&) = delete;

  // The device to map to a COM number.
  const std::string& Path() const { return path_; }
  // Openings of the device since the simulator made it, as TPty::Openings.
  int Openings() const;

private:
  std::string path_;
};

}  // namespace testsupport
