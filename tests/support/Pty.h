#pragma once
// Pseudo-terminals that stand in for serial devices in tests. The program
// under test opens SlavePath() (mapped to a COM number through
// DOZEDODUR_PORTS); the test writes the device's bytes into the master.
// Under Wine the same calls go to tests/win32/pty-bridge.py, which holds the
// terminals, and a port map links COM numbers in the Wine prefix.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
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
  // POSIX only: the master (terminal settings read or set here are the
  // slave's) and the slave's exclusive flag, through a descriptor opened for
  // the moment (root passes the flag). Throws std::runtime_error on failure.
  int MasterFd() const { return master_; }
  bool Exclusive() const;
  void SetExclusive(bool exclusive);

  // Writes every byte (blocking while the terminal's buffer is full).
  void Write(std::string_view bytes);
  // Bytes the program sent to the device so far, without waiting.
  std::string ReadSent();
  // Closes the master: the slave side sees a hang-up and its path goes away.
  void HangUp();
  // Openings of the device by anyone since the terminal was made, seen from
  // outside whoever opened it (an inotify watch). Openings in a row between
  // two calls may count as one: a count tells none from some, and a change
  // between calls tells that the device was opened meanwhile. The opening
  // for the moment of Exclusive() and SetExclusive() counts too.
  int Openings() const;

private:
  void OnSlave(const std::string& what, const std::function<int(int)>& request) const;

  int master_ = -1;
  std::string slavePath_;
  int openWatch_ = -1;
  mutable int openings_ = 0;
};

// Writes a pattern into the terminal over and over, waiting whenever the
// terminal is full and pausing between repetitions, until destroyed.
class TRepeatingWriter {
public:
  TRepeatingWriter(TPty& pty, std::string pattern, std::chrono::microseconds pause = {});
  ~TRepeatingWriter();
  TRepeatingWriter(const TRepeatingWriter&) = delete;
  TRepeatingWriter& operator=(const TRepeatingWriter&) = delete;

private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

// "COM3=/dev/pts/4,COM7=/dev/pts/5": the text of DOZEDODUR_PORTS.
std::string PortMapText(const std::vector<std::pair<std::uint16_t, std::string>>& entries);

// Sets DOZEDODUR_PORTS for its lifetime and restores the former value after.
// Under Wine: links each COM number of the text to its path instead, and
// lists the port as present, as Windows does, where the path is a device.
class TScopedPortMap {
public:
  explicit TScopedPortMap(const std::string& text);
  ~TScopedPortMap();
  TScopedPortMap(const TScopedPortMap&) = delete;
  TScopedPortMap& operator=(const TScopedPortMap&) = delete;

private:
  std::optional<std::string> previous_;
  std::vector<std::uint16_t> linked_;  // under Wine
};

}  // namespace testsupport
