/*
 * Wakes the user-interface thread through an eventfd: WakeUp adds one to its counter, and Woken,
 * run by the notifier, empties it and serves what waits.
 */
#include "app/qt/QtHandOver.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

#include <QSocketNotifier>

namespace platform {

TQtHandOver::TQtHandOver() : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (wakeFd_ < 0) throw std::runtime_error(std::string("hand-over wake-up: ") + std::strerror(errno));
  wakeNotifier_ = std::make_unique<QSocketNotifier>(wakeFd_, QSocketNotifier::Read);
  QObject::connect(wakeNotifier_.get(), &QSocketNotifier::activated, [this] { Woken(); });
}

TQtHandOver::~TQtHandOver() {
  wakeNotifier_.reset();
  close(wakeFd_);
}

void TQtHandOver::WakeUp() {
  const std::uint64_t one = 1;
  // EAGAIN means the counter is full, so a wake-up is waiting already.
  if (write(wakeFd_, &one, sizeof one) < 0 && errno != EAGAIN)
    std::cerr << "hand-over: cannot wake the user-interface thread: " << std::strerror(errno) << std::endl;
}

void TQtHandOver::Woken() {
  std::uint64_t count = 0;
  // Emptied before serving, so that a wake-up arriving meanwhile makes the descriptor readable
  // again.
  while (read(wakeFd_, &count, sizeof count) > 0) {
  }
  ServePending();
  RunPosted();
}

}  // namespace platform
