#pragma once
// Supplied by the toolkit: a one-shot wake-up, delivered on the
// user-interface thread by its event loops (the nested loops of modal boxes
// included), as precisely as the toolkit can. It may come a little early;
// the timer that uses it checks.
#include <functional>
#include <memory>

namespace platform {

class TSingleShot {
public:
  explicit TSingleShot(std::function<void()> expired);
  ~TSingleShot();
  TSingleShot(const TSingleShot&) = delete;
  TSingleShot& operator=(const TSingleShot&) = delete;

  // Starts afresh, dropping a wake-up that is still due.
  void Start(unsigned ms);
  void Stop();

private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

}  // namespace platform
