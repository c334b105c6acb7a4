/*
 * Supplies one process-wide millisecond clock on std::chrono::steady_clock, which never runs
 * backwards, so only differences between readings carry meaning.
 */
#include "port/Clock.h"

#include <chrono>

namespace port {

namespace {

class TSteadyClock final : public TClock {
public:
  std::int64_t NowMs() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
};

}  // namespace

TClock& SteadyClock() {
  static TSteadyClock clock;
  return clock;
}

}  // namespace port
