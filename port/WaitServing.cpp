// The port layer's two ways to the user-interface thread: serving hand-overs
// while it waits, and queueing a job to run there later.
#include <chrono>
#include <mutex>

#include "port/ComDispatcher.h"

namespace port {

namespace {

std::mutex hookMutex;
std::function<void()> waitHook;
std::function<void(std::function<void()>)> uiPoster;

std::function<void()> CurrentHook() {
  std::lock_guard lock(hookMutex);
  return waitHook;
}

}  // namespace

void SetWaitHook(std::function<void()> serve) {
  std::lock_guard lock(hookMutex);
  waitHook = std::move(serve);
}

void WaitServing(const std::function<bool()>& done) {
  // Hand-overs come without a signal to this thread, so the wait polls.
  while (!done()) {
    if (auto serve = CurrentHook()) serve();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void SetUiPoster(std::function<void(std::function<void()>)> post) {
  std::lock_guard lock(hookMutex);
  uiPoster = std::move(post);
}

bool PostToUi(std::function<void()> job) {
  std::function<void(std::function<void()>)> post;
  {
    std::lock_guard lock(hookMutex);
    post = uiPoster;
  }
  if (!post) return false;
  post(std::move(job));
  return true;
}

}  // namespace port
