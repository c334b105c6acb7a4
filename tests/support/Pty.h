#pragma once
// Pseudo-terminals that stand in for serial devices in tests. The program
// under test opens SlavePath() (mapped to a COM number through
// DOZEDODUR_PORTS); the test writes the device's bytes into the master.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

class TPty {
public:
  // Opens a pair in raw mode and keeps only the master: a descriptor of the
  // slave would make this process another program holding the device. The
  // terminal keeps its settings and buffered bytes while the master is open,
  // across every opening and closing of the slave by the program under test.
  // Throws std::runtime_error on failure.
  TPty();
  ~TPty();
  TPty(const TPty&) = delete;
  TPty& operator=(const TPty&) = delete;

  const std::string& SlavePath() const { return slavePath_; }
  // Terminal settings read or set here are the slave's.
  int MasterFd() const { return master_; }

  // The slave's exclusive flag, through a descriptor opened for the moment
  // (root passes the flag). Throws std::runtime_error on failure.
  bool Exclusive() const;
  void SetExclusive(bool exclusive);

  // Writes every byte (blocking while the terminal's buffer is full).
  void Write(std::string_view bytes);
  // Bytes the program sent to the device so far, without waiting.
  std::string ReadSent();
  // Closes the master: the slave side sees a hang-up and its path goes away.
  void HangUp();

private:
  void OnSlave(const std::string& what, const std::function<int(int)>& request) const;

  int master_ = -1;
  std::string slavePath_;
};

// "COM3=/dev/pts/4,COM7=/dev/pts/5": the text of DOZEDODUR_PORTS.
std::string PortMapText(const std::vector<std::pair<std::uint16_t, std::string>>& entries);

// Sets DOZEDODUR_PORTS for its lifetime and restores the former value after.
class TScopedPortMap {
public:
  explicit TScopedPortMap(const std::string& text);
  ~TScopedPortMap();
  TScopedPortMap(const TScopedPortMap&) = delete;
  TScopedPortMap& operator=(const TScopedPortMap&) = delete;

private:
  std::optional<std::string> previous_;
};

}  // namespace testsupport
