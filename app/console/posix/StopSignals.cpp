#include "app/console/StopSignals.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

namespace console {

struct TStopSignals::TImpl {
  sigset_t signals{};
  std::atomic<bool> ending{false};
  std::thread thread;
};

TStopSignals::TStopSignals(std::function<void(int signal)> onStop) : impl_(std::make_unique<TImpl>()) {
  TImpl& d = *impl_;
  sigemptyset(&d.signals);
  sigaddset(&d.signals, SIGINT);
  sigaddset(&d.signals, SIGTERM);
  sigaddset(&d.signals, SIGHUP);
  // Blocked here, so every thread started later has them blocked too and
  // only sigwait below takes them.
  if (const int error = pthread_sigmask(SIG_BLOCK, &d.signals, nullptr); error != 0)
    throw std::runtime_error(std::string("blocking the stop signals: ") + std::strerror(error));
  d.thread = std::thread([&d, onStop = std::move(onStop)] {
    for (;;) {
      int signal = 0;
      if (sigwait(&d.signals, &signal) != 0 || d.ending) return;
      onStop(signal);
    }
  });
}

TStopSignals::~TStopSignals() {
  TImpl& d = *impl_;
  d.ending = true;
  // Directed at the waiting thread, which takes it and ends.
  pthread_kill(d.thread.native_handle(), SIGHUP);
  d.thread.join();
}

}  // namespace console
