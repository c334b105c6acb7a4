#pragma once
// One overlapped operation of a device at a time (a wait or a read), with
// memory of its own that outlives a driver that never completes it.
#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "port/ComDispatcher.h"
#include "port/win32/CommDriver.h"

namespace port {

// How long ending a pending operation may take, per step.
inline constexpr DWORD kEndOperationMs = 1000;

// What the driver writes into while an operation is pending.
struct TOperationMemory {
  OVERLAPPED overlapped{};
  DWORD mask = 0;
  std::array<std::uint8_t, kRingSize> bytes{};
};

class TOverlapped {
public:
  // end: the driver's own way to complete this kind of operation early (for
  // a wait: clearing the receive mask); CancelIo comes after it.
  TOverlapped(TCommDriver& driver, HANDLE device, std::string path, const char* what, std::function<void()> end);
  ~TOverlapped();
  TOverlapped(const TOverlapped&) = delete;
  TOverlapped& operator=(const TOverlapped&) = delete;

  bool Valid() const { return memory_ != nullptr && memory_->overlapped.hEvent != nullptr; }
  TOperationMemory& Memory() { return *memory_; }
  OVERLAPPED* Start();
  // After the call that Start() went to: false when it failed at once, with
  // its error in Error().
  bool Started(BOOL ok);
  HANDLE Event() const { return memory_->overlapped.hEvent; }
  bool Pending() const { return pending_; }
  // The result of the operation whose event is set: true, or false with
  // Error() set. It waits, since Wine sets the event of a serial wait a
  // moment before it writes the wait's result.
  bool Finish(DWORD& count);
  DWORD Error() const { return error_; }
  // Ends a pending operation: the driver's own way first, then CancelIo,
  // each waited for at most kEndOperationMs. A driver that completes neither
  // is told on standard error and keeps this operation's memory for good,
  // so that a late completion writes into memory that is still there.
  void End();

private:
  bool WaitDone();

  TCommDriver& driver_;
  HANDLE device_;
  std::string path_;
  const char* what_;
  std::function<void()> end_;
  std::unique_ptr<TOperationMemory> memory_;
  bool pending_ = false;
  DWORD error_ = ERROR_SUCCESS;
};

}  // namespace port
