/*
 * Waits in one poll call for keys and quit signals, and turns each key into calls on the
 * power-cycled receiver or the running one. The signal handler only writes a byte to a pipe, so
 * the loop itself ends the run and its guards get to restore the terminal and drop the handlers.
 */
#include "CommandLoop.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace sim {

const char* const kKeysText =
    "Keys: 4 = power-cycle as a 4800-baud receiver, 3 = as a 38400-baud receiver, "
    "r = running receiver at 38400 baud, l = at 4800, h = at 115200, 0 = switch off, q = quit, ? = these keys.";

namespace {

int signalPipe[2] = {-1, -1};

extern "C" void OnQuitSignal(int) {
  const char c = 'q';
  // Nothing to do if the pipe is full: a quit is already waiting.
  [[maybe_unused]] const auto n = write(signalPipe[1], &c, 1);
}

class SignalsToPipe {
public:
  SignalsToPipe() {
    // The pipe must exist before the handlers that write to it. Non-blocking, so that a full pipe
    // cannot hang the handler.
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
      throw std::system_error(errno, std::generic_category(), "cannot make the signal pipe");
    }
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
  }
  ~SignalsToPipe() {
    // The handlers go before the pipe does; a late signal would otherwise write to a closed or
    // reused descriptor.
    for (int s : {SIGINT, SIGTERM, SIGHUP}) signal(s, SIG_DFL);
    close(signalPipe[0]);
    close(signalPipe[1]);
  }
  SignalsToPipe(const SignalsToPipe&) = delete;
  SignalsToPipe& operator=(const SignalsToPipe&) = delete;
};

// Single keys without echo while the loop runs, on a terminal only.
class KeyMode {
public:
  KeyMode() : active_(isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &saved_) == 0) {
    if (!active_) return;
    termios keys = saved_;
    // ISIG stays as it was, so Ctrl+C can still raise SIGINT and quit through the pipe.
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &keys) != 0) {
      std::cerr << "receiver_sim: cannot switch the terminal to single keys (" << std::strerror(errno)
                << "); end each key with Enter\n";
      active_ = false;
    }
  }
  ~KeyMode() {
    if (active_ && tcsetattr(STDIN_FILENO, TCSANOW, &saved_) != 0) {
      std::cerr << "receiver_sim: cannot restore the terminal: " << std::strerror(errno) << '\n';
    }
  }
  KeyMode(const KeyMode&) = delete;
  KeyMode& operator=(const KeyMode&) = delete;

private:
  termios saved_{};
  bool active_;
};

// Returns false for quit.
bool HandleKey(char key, ReceiverPower& power, RunningReceiver& running, EventLog& log) {
  switch (key) {
    case '4':
      // Each switch-on key first turns off the other kind of receiver, so the two do not run
      // together.
      running.Stop();
      power.PowerCycle(4800);
      return true;
    case '3':
      running.Stop();
      power.PowerCycle(38400);
      return true;
    case 'r':
    case 'l':
    case 'h':
      power.PowerOff();
      running.Start(key == 'r' ? 38400 : key == 'l' ? 4800 : 115200);
      return true;
    case '0':
      running.Stop();
      power.PowerOff();
      return true;
    case 'q':
    case 'Q':
      return false;
    case '\n':
    case '\r':
    case ' ':
      return true;
    default:
      log.Say(kKeysText);
      return true;
  }
}

}  // namespace

void RunCommandLoop(ReceiverPower& power, RunningReceiver& running, EventLog& log) {
  // Built first and so destroyed last: signals are still caught while the terminal is being
  // restored.
  const SignalsToPipe signals;
  const KeyMode keys;
  bool inputOpen = true;
  for (;;) {
    // poll skips a negative descriptor and leaves its revents 0. After end of input the loop thus
    // sleeps until a signal, instead of waking endlessly for a closed stdin.
    pollfd fds[2] = {{signalPipe[0], POLLIN, 0}, {inputOpen ? STDIN_FILENO : -1, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      // A caught signal interrupts poll; the next round finds its byte in the pipe.
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "cannot wait for keys");
    }
    // Checked before the keys, so a signal wins over keys still waiting.
    if (fds[0].revents != 0) return;
    if (fds[1].revents == 0) continue;
    char buffer[64];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) std::cerr << "receiver_sim: cannot read keys: " << std::strerror(errno) << '\n';
    if (n <= 0) {
      // No more keys: go on until a signal stops us.
      inputOpen = false;
      continue;
    }
    for (ssize_t i = 0; i < n; ++i) {
      // One read may bring several keys; those after a 'q' are dropped.
      if (!HandleKey(buffer[i], power, running, log)) return;
    }
  }
}

}  // namespace sim
