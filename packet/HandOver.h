#pragma once
// How a detector's events reach the user-interface thread, and where an
// exception from a handler goes. The program supplies the implementation;
// without one, handlers are called directly.
#include <exception>
#include <functional>

namespace packet {

class THandOver {
public:
  virtual ~THandOver() = default;
  // True on the user-interface thread.
  virtual bool InUiThread() const = 0;
  // From another thread: runs fn on the user-interface thread and returns
  // once fn has returned.
  virtual void Synchronize(const std::function<void()>& fn) = 0;
  // Queues fn to run later on the user-interface thread, from its event loop.
  virtual void Post(std::function<void()> fn) = 0;
  // On the user-interface thread: runs the hand-overs waiting right now.
  virtual void ServePending() = 0;
};

// The installed hand-over, or nullptr.
void SetHandOver(THandOver* handOver);
THandOver* HandOver();

// The application's exception handler: gets every exception that escapes an
// event handler. Replaceable; by default it writes the failure to stderr.
using TExceptionHandler = std::function<void(const void* sender, std::exception_ptr error)>;
void SetApplicationExceptionHandler(TExceptionHandler handler);
void HandleApplicationException(const void* sender, std::exception_ptr error);

}  // namespace packet
