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
// The longest a dispatcher thread sleeps while something may fall due that
// nothing would wake it for (see MillisecondsUntilNextDue).
inline constexpr int kPassIntervalMs = 50;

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

  // How long the dispatcher thread may sleep before its next pass when no
  // byte comes: until the earliest running trigger falls due, -1 while none
  // runs. At most kPassIntervalMs while bytes wait unread (a handler that
  // copied too few gets them again) or while a trigger runs on a clock that
  // is stepped by hand, which moves without waking anyone.
  int MillisecondsUntilNextDue() const;
  // The back end's way to interrupt that sleep: starting a trigger from
  // another thread calls it (under the dispatcher's lock), so that the sleep
  // is computed again.
  void SetWaker(std::function<void()> wake);

  // The back end's reader calls DeviceGone once the open device has gone away
  // (hang-up, read error). Once per dispatcher it is passed to the handler
  // that the port installed, on the calling thread; the handler returns
  // whether the program will be told. If not, it is reported on stderr.
  void SetDeviceGoneHandler(std::function<bool()> handler);
  void DeviceGone(const std::string& device, const std::string& reason);
  // Whether DeviceGone was called: the back end then closes without telling
  // of the steps that fail on a device that is gone.
  bool DeviceHasGone() const;

  // Whether the calling thread is inside one of this dispatcher's notices,
  // or running something the dispatcher thread waits for (a TServingScope):
  // closing the port from there would wait for itself.
  bool ServedByThisThread() const;
  // Runs fn once the calling thread has left all of this dispatcher's
  // notices and serving scopes, or at once when it is in none.
  void AfterServing(std::function<void()> fn);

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
  friend class TServingScope;
  void BeginServing();
  void EndServing();

  struct State;
  std::unique_ptr<State> state_;
  const TClock& clock_;
};

// Marks the calling thread, while it lives, as running a hand-over that the
// dispatcher thread waits for; the port then refuses to close from it.
class TServingScope {
public:
  explicit TServingScope(TComDispatcher& dispatcher) : dispatcher_(dispatcher) { dispatcher_.BeginServing(); }
  ~TServingScope() { dispatcher_.EndServing(); }
  TServingScope(const TServingScope&) = delete;
  TServingScope& operator=(const TServingScope&) = delete;

private:
  TComDispatcher& dispatcher_;
};

// The user-interface thread may have to run a hand-over that the dispatcher
// thread is waiting for while it itself waits for the dispatcher thread
// (closing the port, removing a handler). The program installs a function
// that serves such waiting hand-overs; the port layer calls it in its waits,
// on whichever thread waits, so the hook does nothing off its own thread.
void SetWaitHook(std::function<void()> serve);
// Waits until done() is true, calling the wait hook meanwhile.
void WaitServing(const std::function<bool()>& done);

// How the port layer reaches the user-interface thread: the program installs
// a function that queues a job to run there later. PostToUi returns false,
// and runs nothing, while none is installed.
void SetUiPoster(std::function<void(std::function<void()>)> post);
bool PostToUi(std::function<void()> job);

}  // namespace port
