#pragma once
// Where the simulated receiver's bytes go: a new pseudo-terminal whose other
// end a program opens as its serial port, or a serial device the user names.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "UnreadLoss.h"

namespace sim {

class SerialOutput {
public:
  SerialOutput(const SerialOutput&) = delete;
  SerialOutput& operator=(const SerialOutput&) = delete;
  ~SerialOutput();

  // A pseudo-terminal in raw mode; Path() is the end to open as a port. With
  // a link path, a symbolic link to it is made there and removed at the end.
  static SerialOutput NewPseudoTerminal(const std::string& linkPath);
  // A serial device set to 4800 baud, 8N1, raw, no flow control.
  static SerialOutput OpenDevice(const std::string& path);

  SerialOutput(SerialOutput&& other) noexcept;

  const std::string& Path() const { return path_; }

  // The rate the other end of a pseudo-terminal has set its line to, as
  // the kernel keeps it for both ends; nothing for a device, or a rate
  // outside the usual ones.
  std::optional<int> ReaderRate() const;

  // For a pseudo-terminal whose other end a program holds open all the time
  // (a virtual machine's serial device): loses what that program leaves
  // unread, as a real port does (UnreadLoss.h). The simulator holds that end
  // open too from then on.
  void LoseUnread(std::chrono::milliseconds leftLying, std::size_t staleAfterSwitch);

  // Writes without blocking. Returns the number of bytes taken; what is not
  // taken is lost, as on a line nobody reads. On a pseudo-terminal that no
  // program holds open nothing is taken: a real port that is closed loses
  // what arrives, where a pseudo-terminal would keep it for the next opener.
  // Throws std::system_error on a failure other than a full queue.
  std::size_t Write(const std::uint8_t* bytes, std::size_t count);

  // Takes the bytes the other end of a pseudo-terminal has sent: the
  // simulated receiver never reads, so any is something the port sent.
  std::string TakeWhatThePortSent();

private:
  SerialOutput(int fd, std::string path, std::string linkPath);
  bool NobodyHoldsTheOtherEnd() const;

  int fd_ = -1;
  bool pseudoTerminal_ = false;
  std::string path_;
  std::string linkPath_;
  std::unique_ptr<UnreadLoss> unreadLoss_;
};

}  // namespace sim
