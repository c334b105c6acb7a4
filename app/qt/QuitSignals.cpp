#include "app/qt/QuitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>

#include <QSocketNotifier>

namespace platform {
namespace {

// SIGHUP comes when the terminal the program was started from closes.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// What each signal did before; given back at the end.
struct sigaction previousActions[std::size(kSignals)];

int pipeFds[2] = {-1, -1};

// A program started with nohup finds SIGHUP ignored, and keeps it so.
bool LeftAsItIs(int signal, const struct sigaction& previous) {
  return signal == SIGHUP && previous.sa_handler == SIG_IGN;
}

void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  // Nothing to do if the pipe is full: a wake-up is already waiting.
  [[maybe_unused]] const ssize_t written = write(pipeFds[1], &byte, 1);
  errno = saved;
}

std::runtime_error SystemError(const char* what) {
  return std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

TQuitSignals::TQuitSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
  if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) throw SystemError("signal pipe");
  notifier_ = std::make_unique<QSocketNotifier>(pipeFds[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    char bytes[16];
    while (read(pipeFds[0], bytes, sizeof bytes) > 0) {
    }
    onSignal_();
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    if (sigaction(kSignals[i], nullptr, &previousActions[i]) != 0) throw SystemError("signal handler");
    if (LeftAsItIs(kSignals[i], previousActions[i])) continue;
    if (sigaction(kSignals[i], &action, nullptr) != 0) throw SystemError("signal handler");
  }
}

TQuitSignals::~TQuitSignals() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previousActions[i], nullptr);
  notifier_.reset();
  close(pipeFds[0]);
  close(pipeFds[1]);
  pipeFds[0] = pipeFds[1] = -1;
}

}  // namespace platform
