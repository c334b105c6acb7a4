#pragma once
// Millisecond clock behind ticks and timer triggers. Injectable so that
// tests step time instead of sleeping.
#include <atomic>
#include <cstdint>

namespace port {

// One tick, the unit of timer triggers and of detector time-outs.
inline constexpr std::int64_t kTickMs = 55;

class TClock {
public:
  virtual ~TClock() = default;
  virtual std::int64_t NowMs() const = 0;
  // True for a clock that moves only when told to: nobody can sleep until a
  // time on it.
  virtual bool Stepped() const { return false; }
};

// The process's steady clock.
TClock& SteadyClock();

// A clock that only moves when told to.
class TManualClock final : public TClock {
public:
  std::int64_t NowMs() const override { return now_.load(); }
  bool Stepped() const override { return true; }
  void Advance(std::int64_t ms) { now_ += ms; }
  void Set(std::int64_t ms) { now_ = ms; }

private:
  std::atomic<std::int64_t> now_{0};
};

}  // namespace port
