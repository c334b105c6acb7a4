// The pseudo-terminal helpers for tests running under Wine: each call is a
// command to tests/win32/pty-bridge.py, found through DOZEDODUR_PTY_BRIDGE.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "tests/support/PresentPorts.h"
#include "tests/support/Pty.h"
#include "tests/support/SettingsSeenByDevice.h"
#include "tests/support/SimulatedReceiver.h"

namespace testsupport {

namespace {

// The one connection to the bridge, shared by all helpers here. A command is a line of text,
// followed by raw payload bytes if it has any; the answer is a single line. Commands with a
// payload state its length in the line, as nothing else marks where it ends.
class TBridge {
public:
  // Connects on first use. If the constructor throws, the next call tries again.
  static TBridge& Instance() {
    static TBridge bridge;
    return bridge;
  }

  // Sends one command (and its payload) and returns the answer after "ok ".
  std::string Call(const std::string& command, std::string_view payload = {}) {
    // Held for the whole exchange, so that threads neither mix their commands nor take each
    // other's answers.
    std::lock_guard lock(mutex_);
    SendAll(command + "\n");
    SendAll(payload);
    std::string reply;
    char c;
    for (;;) {
      const int n = recv(socket_, &c, 1, 0);
      if (n != 1) throw std::runtime_error("pty bridge: connection lost after \"" + command + "\"");
      if (c == '\n') break;
      reply += c;
    }
    // "ok /dev/pts/4" returns "/dev/pts/4"; a reply without the leading "ok " becomes the text of
    // the exception.
    if (reply.rfind("ok ", 0) != 0) throw std::runtime_error("pty bridge: " + reply);
    return reply.substr(3);
  }

private:
  TBridge() {
    const char* port = std::getenv("DOZEDODUR_PTY_BRIDGE");
    if (port == nullptr)
      throw std::runtime_error("DOZEDODUR_PTY_BRIDGE is not set: run the test through tests/win32/wine-test.sh");
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("pty bridge: WSAStartup failed");
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(std::atoi(port)));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socket_ == INVALID_SOCKET || connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      throw std::runtime_error("pty bridge: cannot connect to port " + std::string(port));
    // Runs once, before the first command, so it cannot wipe a port that a port map lists later.
    // It must not call the bridge itself, whose instance is still being constructed.
    ClearPresentPorts();
  }

  void SendAll(std::string_view bytes) {
    while (!bytes.empty()) {
      // send() takes an int, so longer data goes in pieces of at most 65536 bytes; it may also
      // accept less than it is given.
      const int n = send(socket_, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 65536)), 0);
      if (n <= 0) throw std::runtime_error("pty bridge: sending failed");
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  std::mutex mutex_;
  SOCKET socket_ = INVALID_SOCKET;
};

// The value name for a port, such as "\Device\Serial3" for 3; listing and unlisting both build it
// here, so they agree.
std::string PresentPortValue(std::uint16_t number) { return "\\Device\\Serial" + std::to_string(number); }

// Two digits make a byte: "4f4b" gives "OK". An odd last digit is dropped.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

}  // namespace

// The path in the answer names the terminal in all later commands.
TPty::TPty() { slavePath_ = TBridge::Instance().Call("new"); }

TPty::~TPty() {
  // HangUp() clears the path, so a terminal that was hung up is not hung up again.
  if (slavePath_.empty()) return;
  // An exception leaving a destructor would end the test program, so a failure is only printed.
  try {
    TBridge::Instance().Call("hangup " + slavePath_);
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
  }
}

void TPty::Write(std::string_view bytes) {
  TBridge::Instance().Call("write " + slavePath_ + " " + std::to_string(bytes.size()), bytes);
}

// The bytes travel as hex because a raw newline among them would end the answer early.
std::string TPty::ReadSent() { return FromHex(TBridge::Instance().Call("sent " + slavePath_)); }

int TPty::Openings() const { return std::stoi(TBridge::Instance().Call("opens " + slavePath_)); }

void TPty::HangUp() {
  TBridge::Instance().Call("hangup " + slavePath_);
  slavePath_.clear();
}

// Splits an answer of words such as "parenb=0" at the equals sign; each value has to be a number.
std::map<std::string, int> SettingsSeenByDevice(const TPty& pty) {
  std::map<std::string, int> settings;
  std::istringstream words(TBridge::Instance().Call("settings " + pty.SlavePath()));
  std::string word;
  while (words >> word) {
    const std::size_t equals = word.find('=');
    settings[word.substr(0, equals)] = std::stoi(word.substr(equals + 1));
  }
  return settings;
}

TSimulatedReceiver::TSimulatedReceiver(const std::string& options) {
  path_ = TBridge::Instance().Call("simulate " + options);
}

TSimulatedReceiver::~TSimulatedReceiver() {
  try {
    TBridge::Instance().Call("hangup " + path_);
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
  }
}

int TSimulatedReceiver::Openings() const { return std::stoi(TBridge::Instance().Call("opens " + path_)); }

// The bridge does the repeating, so the path is all that is needed to stop it.
struct TRepeatingWriter::TImpl {
  std::string path;
};

TRepeatingWriter::TRepeatingWriter(TPty& pty, std::string pattern, std::chrono::microseconds pause)
    : impl_(std::make_unique<TImpl>(TImpl{pty.SlavePath()})) {
  // Sends the pause in microseconds, then the pattern's length, then the pattern as payload.
  TBridge::Instance().Call(
      "repeat " + impl_->path + " " + std::to_string(pause.count()) + " " + std::to_string(pattern.size()), pattern);
}

TRepeatingWriter::~TRepeatingWriter() {
  try {
    TBridge::Instance().Call("stop " + impl_->path);
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
  }
}

// Windows lists a port as present while its device is there.
TScopedPortMap::TScopedPortMap(const std::string& text) {
  std::istringstream entries(text);
  std::string entry;
  while (std::getline(entries, entry, ',')) {
    const std::size_t equals = entry.find('=');
    // In "COM3=/dev/pts/4" the equals sign is at 4, so one character from position 3 is the
    // number: 3.
    const auto number = static_cast<std::uint16_t>(std::stoi(entry.substr(3, equals - 3)));
    const std::string target = TBridge::Instance().Call("link " + std::to_string(number) + " " + entry.substr(equals + 1));
    linked_.push_back(number);
    // The answer tells what the path leads to; a link to something other than a device stays
    // unlisted.
    if (target == "device") ListPresentPort(PresentPortValue(number), "COM" + std::to_string(number));
  }
}

TScopedPortMap::~TScopedPortMap() {
  for (std::uint16_t number : linked_) {
    // Caught for each port, so that one failure does not leave the remaining ports linked.
    try {
      UnlistPresentPort(PresentPortValue(number));
      TBridge::Instance().Call("unlink " + std::to_string(number));
    } catch (const std::exception& e) {
      std::cerr << e.what() << '\n';
    }
  }
}

}  // namespace testsupport
