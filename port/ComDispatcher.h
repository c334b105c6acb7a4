#pragma once
// The dispatcher of an open port: its receive ring, the event trigger handlers
// it calls with notices, its timer triggers and its dispatch log.
//
// The port's dispatcher thread feeds it with Receive() and runs Pass(); tests
// do the same by plain calls, with a manual clock and no thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "port/Clock.h"

namespace port {

inline constexpr int kNoticeDataAvailable = 32257;  // parameter: unread bytes (<= kRingSize)
inline constexpr int kNoticeTimerTrigger = 32259;   // parameter: the trigger's handle
inline constexpr int kRingSize = 8192;
inline constexpr int kLogKindPacket = 18;
// Timer triggers one port can hold at a time.
inline constexpr int kMaxTimerTriggers = 64;

// Called directly on the dispatcher thread with every notice.
using TEventTriggerProc = std::function<void(int notice, std::intptr_t parameter, std::intptr_t data)>;

struct TLogEntry {
  int kind;
  int subCode;
  std::string bytes;
};

class TComDispatcher {
public:
  explicit TComDispatcher(const TClock& clock);
  ~TComDispatcher();
  TComDispatcher(const TComDispatcher&) = delete;
  TComDispatcher& operator=(const TComDispatcher&) = delete;

  // Event trigger handlers, keyed by their owner. Removal returns only after
  // a notice in progress for that handler has returned (waiting through the
  // port's wait hook when called on another thread than the dispatcher's).
  void AddEventTrigger(const void* key, TEventTriggerProc proc);
  void RemoveEventTrigger(const void* key);

  // Timer triggers: one-shot, counted in ticks of kTickMs on the clock.
  int AddTimerTrigger();                                 // handle > 0, or a negative code
  int SetTimerTrigger(int handle, int ticks, bool start);  // 0, or a negative code
  int RemoveTimerTrigger(int handle);                    // 0, or a negative code

  // Copies exactly count unread bytes, oldest first, and returns count; copies
  // nothing and returns a negative code when fewer are unread. Only valid
  // inside a data-available notice, on the thread that delivers it. Each
  // handler reads from the oldest unread byte; when the notice ends the bytes
  // copied by the handler that took most leave the ring.
  int CopyUnread(std::uint8_t* destination, int count);

  // Free room in the ring, and appending received bytes (at most that room).
  int RingFree() const;
  void Receive(const std::uint8_t* bytes, int count);

  // One pass: a data-available notice when bytes are unread, then a timer
  // notice for every expired trigger. Runs the handlers on the calling thread.
  void Pass();

  // The thread that runs Pass(), if any; a port without one delivers directly.
  void SetThreadId(std::thread::id id);
  bool HasThread() const;
  bool InDispatcherThread() const;

  // Dispatch log: off by default.
  bool Logging() const;
  void SetLogging(bool on);
  void WriteLog(int kind, int subCode, std::string bytes);
  std::vector<TLogEntry> LogEntries() const;

  const TClock& Clock() const { return clock_; }

private:
  struct State;
  std::unique_ptr<State> state_;
  const TClock& clock_;
};

// The user-interface thread may have to run a hand-over that the dispatcher
// thread is waiting for while it itself waits for the dispatcher thread
// (closing the port, removing a handler). The program installs a function
// that serves such waiting hand-overs; the port layer calls it in its waits,
// on whichever thread waits, so the hook does nothing off its own thread.
void SetWaitHook(std::function<void()> serve);
// Waits until done() is true, calling the wait hook meanwhile.
void WaitServing(const std::function<bool()>& done);

}  // namespace port
