#pragma once
// Waiting in tests for something another thread does: generous deadlines, so
// that a slow or busy machine does not fail a test, and no fixed sleeps.
#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

inline bool Eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds deadline = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace testsupport
