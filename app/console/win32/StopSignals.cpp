#include "app/console/StopSignals.h"

#include <windows.h>

#include <csignal>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>

#include "app/console/win32/ConsoleGoing.h"

namespace console {

// The system calls the console's control handler on a thread of its own.
// For a closed console window, a log-off or a shutdown it ends the process
// as soon as the handler returns, so the handler waits there until the
// program has let go of its port (the system allows it a few seconds): the
// program closes its port before this object goes.
namespace {

struct TControl {
  std::function<void(int signal)> onStop;
  std::mutex mutex;
  std::condition_variable ended;
  bool ending = false;
};

TControl* installed = nullptr;

BOOL WINAPI OnControl(DWORD event) {
  TControl* d = installed;
  if (d == nullptr) return FALSE;
  const bool closing = event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
  if (closing) NoteConsoleGoing();
  d->onStop(closing ? SIGTERM : SIGINT);
  if (closing) {
    std::unique_lock lock(d->mutex);
    d->ended.wait(lock, [d] { return d->ending; });
  }
  return TRUE;
}

}  // namespace

struct TStopSignals::TImpl {
  TControl control;
};

TStopSignals::TStopSignals(std::function<void(int signal)> onStop) : impl_(std::make_unique<TImpl>()) {
  impl_->control.onStop = std::move(onStop);
  installed = &impl_->control;
  if (!SetConsoleCtrlHandler(OnControl, TRUE)) {
    installed = nullptr;
    throw std::runtime_error("installing the console control handler failed (error " +
                             std::to_string(GetLastError()) + ")");
  }
}

TStopSignals::~TStopSignals() {
  TControl& d = impl_->control;
  {
    std::lock_guard lock(d.mutex);
    d.ending = true;
    d.ended.notify_all();
  }
  // Only once a waiting handler has been let go: the system runs handlers
  // and this removal one at a time, so removing first would wait for the
  // handler that waits for us.
  SetConsoleCtrlHandler(OnControl, FALSE);
  installed = nullptr;
}

}  // namespace console
