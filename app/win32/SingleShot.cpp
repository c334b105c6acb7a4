#include "app/platform/SingleShot.h"

#include <map>
#include <stdexcept>

#include "app/win32/MessageWindow.h"
#include "app/win32/SingleShotTimer.h"

namespace platform {

namespace {

// The timers by id, all on the user-interface thread.
std::map<UINT_PTR, std::function<void()>*>& Running() {
  static std::map<UINT_PTR, std::function<void()>*> running;
  return running;
}

}  // namespace

struct TSingleShot::TImpl {
  std::function<void()> expired;
  UINT_PTR id() const { return reinterpret_cast<UINT_PTR>(this); }
};

TSingleShot::TSingleShot(std::function<void()> expired) : impl_(std::make_unique<TImpl>()) {
  impl_->expired = std::move(expired);
}

TSingleShot::~TSingleShot() { Stop(); }

void TSingleShot::Start(unsigned ms) {
  // The system timer may come up to a tick early or late; the timer that
  // uses this checks and asks again.
  if (SetTimer(win32::MessageWindow(), impl_->id(), ms, nullptr) == 0)
    throw std::runtime_error("starting a timer failed (error " + std::to_string(GetLastError()) + ")");
  Running()[impl_->id()] = &impl_->expired;
}

void TSingleShot::Stop() {
  // Also drops a WM_TIMER that is already queued.
  KillTimer(win32::MessageWindow(), impl_->id());
  Running().erase(impl_->id());
}

}  // namespace platform

namespace win32 {

void SingleShotExpired(UINT_PTR id) {
  auto& running = platform::Running();
  const auto it = running.find(id);
  if (it == running.end()) return;
  std::function<void()> expired = *it->second;
  running.erase(it);
  expired();
}

}  // namespace win32
