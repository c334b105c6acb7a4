/*
 * Keeps received bytes in a ring and tells registered handlers about them and about expired
 * timers. Receive appends at the tail; Pass announces the unread count, handlers fetch bytes with
 * CopyUnread during that notice, and Pass then frees what was taken. Pass next disarms and
 * announces due timers, and MillisecondsUntilNextDue gives the wait before another Pass is useful.
 * One mutex guards the shared State and is released while handlers run, so serving entries record
 * which threads are inside a notice; removal and AfterServing rely on such records.
 */
#include "port/ComDispatcher.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <exception>
#include <iostream>

#include "port/SerialException.h"

namespace port {

struct TComDispatcher::State {
  struct THandler {
    // Identifies the owner: adding again with the same key replaces the procedure, and removal
    // looks the handler up by it.
    const void* key;
    TEventTriggerProc proc;
    bool removed = false;  // guarded by the dispatcher's mutex, as are the two below
    int running = 0;       // notices in progress for this handler
    std::thread::id runner{};
  };

  struct TTimerTrigger {
    int handle;
    bool armed = false;
    std::int64_t startMs = 0;
    std::int64_t ticks = 0;
  };

  mutable std::mutex mutex;
  std::vector<std::shared_ptr<THandler>> handlers;
  std::vector<TTimerTrigger> triggers;
  int nextHandle = 1;

  std::array<std::uint8_t, kRingSize> ring{};
  // Unread bytes start at head and run for unread positions, wrapping at kRingSize; the write
  // position is derived from both.
  int head = 0;
  int unread = 0;

  // The data-available notice in progress.
  bool inNotice = false;
  std::thread::id noticeThread;
  int cursor = 0;    // bytes the current handler has copied
  int consumed = 0;  // most bytes any handler has copied

  bool hasThread = false;
  std::thread::id thread;

  bool logging = false;
  std::vector<TLogEntry> log;

  std::function<void()> waker;
  std::function<bool()> onDeviceGone;
  bool deviceGone = false;

  // One entry per notice or serving scope in progress, naming its thread,
  // and what is to run once a thread has left all of them.
  std::vector<std::thread::id> serving;
  // Entries keep the order in which they were queued, and Leave hands them out in that order.
  std::vector<std::pair<std::thread::id, std::function<void()>>> afterServing;

  bool Serves(std::thread::id id) const { return std::find(serving.begin(), serving.end(), id) != serving.end(); }

  // Leaves one entry of the calling thread; returns what is due when it was
  // the last one.
  std::vector<std::function<void()>> Leave() {
    const auto self = std::this_thread::get_id();
    // The calling thread must have an entry here, so each Leave needs an earlier push by the same
    // thread. Entries of one thread are interchangeable, so it does not matter which one goes.
    serving.erase(std::find(serving.begin(), serving.end(), self));
    std::vector<std::function<void()>> due;
    // Still inside an outer notice or scope, so the postponed work stays queued until that one is
    // left too.
    if (Serves(self)) return due;
    for (auto it = afterServing.begin(); it != afterServing.end();) {
      if (it->first != self) {
        ++it;
        continue;
      }
      due.push_back(std::move(it->second));
      it = afterServing.erase(it);
    }
    return due;
  }

  std::vector<TTimerTrigger>::iterator FindTrigger(int handle) {
    return std::find_if(triggers.begin(), triggers.end(),
                        [handle](const TTimerTrigger& t) { return t.handle == handle; });
  }
};

namespace {

// Calls every registered handler with one notice, in registration order. A
// handler removed meanwhile is skipped; the list is never locked while a
// handler runs, since handlers may wait for the user-interface thread.
template <typename State, typename BeforeEach>
void Deliver(State& s, int notice, std::intptr_t parameter, BeforeEach beforeEach) {
  // Shared pointers keep a handler's procedure alive through its call even if it is removed or
  // replaced meanwhile. A handler added during the notice is first called for the next one.
  std::vector<std::shared_ptr<typename State::THandler>> snapshot;
  {
    std::lock_guard lock(s.mutex);
    snapshot = s.handlers;
  }
  for (const auto& h : snapshot) {
    {
      std::lock_guard lock(s.mutex);
      if (h->removed) continue;
      // Counted under the same lock that checked removed: a concurrent removal either gets the
      // handler skipped or sees it running and waits.
      ++h->running;
      h->runner = std::this_thread::get_id();
      s.serving.push_back(h->runner);
      beforeEach();
    }
    // An exception is logged and goes no further, so the remaining handlers still get the notice
    // and the running count and serving entry are still undone.
    try {
      h->proc(notice, parameter, 0);
    } catch (const std::exception& e) {
      std::cerr << "port: notice " << notice << " handler failed: " << e.what() << '\n';
    } catch (...) {
      std::cerr << "port: notice " << notice << " handler failed with an unknown exception\n";
    }
    std::vector<std::function<void()>> due;
    {
      std::lock_guard lock(s.mutex);
      --h->running;
      due = s.Leave();
    }
    // Runs without the mutex, so the postponed work may call the dispatcher again.
    for (auto& fn : due) fn();
  }
}

}  // namespace

TComDispatcher::TComDispatcher(const TClock& clock) : state_(std::make_unique<State>()), clock_(clock) {}

TComDispatcher::~TComDispatcher() = default;

void TComDispatcher::AddEventTrigger(const void* key, TEventTriggerProc proc) {
  auto handler = std::make_shared<State::THandler>(State::THandler{key, std::move(proc)});
  std::lock_guard lock(state_->mutex);
  auto& handlers = state_->handlers;
  auto it = std::find_if(handlers.begin(), handlers.end(), [key](const auto& h) { return h->key == key; });
  if (it == handlers.end()) {
    handlers.push_back(std::move(handler));
    return;
  }
  // Same owner again: the new procedure takes the old one's place.
  (*it)->removed = true;
  *it = std::move(handler);
}

// Once this returns, the procedure is no longer running, unless the call came from inside that
// very procedure. An unknown key is ignored.
void TComDispatcher::RemoveEventTrigger(const void* key) {
  std::shared_ptr<State::THandler> handler;
  {
    std::lock_guard lock(state_->mutex);
    auto& handlers = state_->handlers;
    auto it = std::find_if(handlers.begin(), handlers.end(), [key](const auto& h) { return h->key == key; });
    if (it == handlers.end()) return;
    handler = *it;
    handlers.erase(it);
    handler->removed = true;
    // From inside its own notice there is nothing to wait for.
    if (handler->running == 0 || handler->runner == std::this_thread::get_id()) return;
  }
  // Waits with the mutex released, since the condition locks it itself and Deliver needs it to
  // count the handler down.
  WaitServing([this, &handler] {
    std::lock_guard lock(state_->mutex);
    return handler->running == 0;
  });
}

int TComDispatcher::AddTimerTrigger() {
  std::lock_guard lock(state_->mutex);
  if (state_->triggers.size() >= static_cast<std::size_t>(kMaxTimerTriggers)) return ecNoFreeTrigger;
  // Handles count up from 1 and are not reused after a removal, so an old handle cannot reach a
  // newer trigger, and they stay distinct from the error results.
  const int handle = state_->nextHandle++;
  state_->triggers.push_back(State::TTimerTrigger{handle});
  return handle;
}

// Arms or stops a trigger. Each call restarts its period from now, so arming a running trigger
// again postpones it.
int TComDispatcher::SetTimerTrigger(int handle, int ticks, bool start) {
  const std::int64_t now = clock_.NowMs();
  std::lock_guard lock(state_->mutex);
  auto it = state_->FindTrigger(handle);
  if (it == state_->triggers.end()) return ecInvalidTrigger;
  it->armed = start;
  it->startMs = now;
  // Negative ticks count as 0, which falls due as soon as the clock has moved on by 1 ms.
  it->ticks = std::max(ticks, 0);
  // The dispatcher thread may be asleep with no trigger running. Called under
  // the lock, so that the back end can take the waker away before it closes
  // what the waker writes to.
  if (start && !(state_->hasThread && state_->thread == std::this_thread::get_id()) && state_->waker)
    state_->waker();
  return 0;
}

int TComDispatcher::RemoveTimerTrigger(int handle) {
  std::lock_guard lock(state_->mutex);
  auto it = state_->FindTrigger(handle);
  if (it == state_->triggers.end()) return ecInvalidTrigger;
  state_->triggers.erase(it);
  return 0;
}

// Copies the next count bytes for the current handler and returns count. It works only on the
// thread delivering a data notice, and asking for more than is left fails without copying
// anything.
int TComDispatcher::CopyUnread(std::uint8_t* destination, int count) {
  std::lock_guard lock(state_->mutex);
  State& s = *state_;
  if (!s.inNotice || s.noticeThread != std::this_thread::get_id()) return ecCopyFailed;
  if (count < 0 || count > s.unread - s.cursor) return ecCopyFailed;
  if (count > 0 && destination == nullptr) return ecCopyFailed;
  // The copy takes two pieces when it crosses the ring's end. With a ring of 8, head 6, cursor 1
  // and count 4, start is 7: one byte comes from position 7 and three from position 0 on.
  const int start = (s.head + s.cursor) % kRingSize;
  const int first = std::min(count, kRingSize - start);
  std::memcpy(destination, s.ring.data() + start, static_cast<std::size_t>(first));
  std::memcpy(destination + first, s.ring.data(), static_cast<std::size_t>(count - first));
  s.cursor += count;
  // Each handler starts again at cursor 0, so only the furthest cursor tells how much may be freed
  // after the notice.
  s.consumed = std::max(s.consumed, s.cursor);
  return count;
}

int TComDispatcher::RingFree() const {
  std::lock_guard lock(state_->mutex);
  return kRingSize - state_->unread;
}

void TComDispatcher::Receive(const std::uint8_t* bytes, int count) {
  std::lock_guard lock(state_->mutex);
  State& s = *state_;
  // Bytes beyond the free space are dropped without a report, so a caller that must not lose data
  // checks RingFree first.
  count = std::clamp(count, 0, kRingSize - s.unread);
  const int tail = (s.head + s.unread) % kRingSize;
  const int first = std::min(count, kRingSize - tail);
  std::memcpy(s.ring.data() + tail, bytes, static_cast<std::size_t>(first));
  std::memcpy(s.ring.data(), bytes + first, static_cast<std::size_t>(count - first));
  s.unread += count;
}

// One round of work: the data notice first, then the timers, so a handler can still stop or
// restart its time-out on seeing data before expiry is checked.
void TComDispatcher::Pass() {
  State& s = *state_;
  int announced;
  {
    std::lock_guard lock(s.mutex);
    announced = s.unread;
    s.inNotice = announced > 0;
    s.noticeThread = std::this_thread::get_id();
    s.consumed = 0;
  }
  if (announced > 0) {
    Deliver(s, kNoticeDataAvailable, announced, [&s] { s.cursor = 0; });
    std::lock_guard lock(s.mutex);
    // Frees the most that any one handler copied: if one took 10 bytes and another 4, all 10 go.
    // Bytes nobody copied stay unread and are announced again by the next Pass.
    s.head = (s.head + s.consumed) % kRingSize;
    s.unread -= s.consumed;
    s.inNotice = false;
  }

  std::vector<int> expired;
  {
    const std::int64_t now = clock_.NowMs();
    std::lock_guard lock(s.mutex);
    for (State::TTimerTrigger& t : s.triggers) {
      // Strictly more than the period must have passed: with 2 ticks of 55 ms, 110 ms is not yet
      // due and 111 ms is.
      if (t.armed && now - t.startMs > t.ticks * kTickMs) {
        // A trigger fires once per arming; SetTimerTrigger must start it again. Handles are
        // collected first because Deliver takes the mutex itself.
        t.armed = false;
        expired.push_back(t.handle);
      }
    }
  }
  for (int handle : expired) Deliver(s, kNoticeTimerTrigger, handle, [] {});
}

// Returns 0 when a trigger is already due and -1 when there is nothing to wait for.
int TComDispatcher::MillisecondsUntilNextDue() const {
  const std::int64_t now = clock_.NowMs();
  std::lock_guard lock(state_->mutex);
  std::int64_t wait = -1;
  auto sooner = [&wait](std::int64_t ms) {
    if (wait < 0 || ms < wait) wait = ms;
  };
  bool running = false;
  for (const State::TTimerTrigger& t : state_->triggers) {
    if (!t.armed) continue;
    running = true;
    // Due once strictly more than its ticks have passed.
    sooner(std::max<std::int64_t>(0, t.startMs + t.ticks * kTickMs + 1 - now));
  }
  // Unread bytes need another announcement soon. A stepped clock gives no real time to sleep
  // until, so running triggers are polled at the same interval.
  if (state_->unread > 0 || (running && clock_.Stepped())) sooner(kPassIntervalMs);
  // The cap only guards the narrowing to int; -1 passes through unchanged.
  return static_cast<int>(std::min<std::int64_t>(wait, INT_MAX));
}

void TComDispatcher::SetWaker(std::function<void()> wake) {
  std::lock_guard lock(state_->mutex);
  state_->waker = std::move(wake);
}

void TComDispatcher::SetDeviceGoneHandler(std::function<bool()> handler) {
  std::lock_guard lock(state_->mutex);
  state_->onDeviceGone = std::move(handler);
}

// Only the first call has an effect. The handler is copied under the lock and called without it,
// so it may use the dispatcher.
void TComDispatcher::DeviceGone(const std::string& device, const std::string& reason) {
  std::function<bool()> handler;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->deviceGone) return;
    state_->deviceGone = true;
    handler = state_->onDeviceGone;
  }
  bool told = false;
  try {
    // No handler, a false result or a standard exception leaves told false, and the message below
    // is then written.
    told = handler && handler();
  } catch (const std::exception& e) {
    std::cerr << "port: " << device << ": telling the program that the device went away failed: " << e.what() << '\n';
  }
  // Told once: by the program where it listens, here otherwise.
  if (!told)
    std::cerr << ("port: " + device + ": the device went away (" + reason +
                  "); no more data until the port is closed and opened again\n");
}

bool TComDispatcher::DeviceHasGone() const {
  std::lock_guard lock(state_->mutex);
  return state_->deviceGone;
}

bool TComDispatcher::ServedByThisThread() const {
  std::lock_guard lock(state_->mutex);
  return state_->Serves(std::this_thread::get_id());
}

// Runs fn at once when the calling thread is in no notice or serving scope; otherwise it runs on
// this same thread after the outermost one is left.
void TComDispatcher::AfterServing(std::function<void()> fn) {
  {
    std::lock_guard lock(state_->mutex);
    const auto self = std::this_thread::get_id();
    if (state_->Serves(self)) {
      state_->afterServing.emplace_back(self, std::move(fn));
      return;
    }
  }
  fn();
}

// Marks the calling thread as serving outside Deliver. EndServing must follow on the same thread,
// because Leave looks for that thread's entry.
void TComDispatcher::BeginServing() {
  std::lock_guard lock(state_->mutex);
  state_->serving.push_back(std::this_thread::get_id());
}

void TComDispatcher::EndServing() {
  std::vector<std::function<void()>> due;
  {
    std::lock_guard lock(state_->mutex);
    due = state_->Leave();
  }
  for (auto& fn : due) fn();
}

void TComDispatcher::SetThreadId(std::thread::id id) {
  std::lock_guard lock(state_->mutex);
  // A default-constructed id means that no thread is attached.
  state_->hasThread = id != std::thread::id();
  state_->thread = id;
}

bool TComDispatcher::HasThread() const {
  std::lock_guard lock(state_->mutex);
  return state_->hasThread;
}

bool TComDispatcher::InDispatcherThread() const {
  std::lock_guard lock(state_->mutex);
  return state_->hasThread && state_->thread == std::this_thread::get_id();
}

bool TComDispatcher::Logging() const {
  std::lock_guard lock(state_->mutex);
  return state_->logging;
}

void TComDispatcher::SetLogging(bool on) {
  std::lock_guard lock(state_->mutex);
  state_->logging = on;
}

void TComDispatcher::WriteLog(int kind, int subCode, std::string bytes) {
  std::lock_guard lock(state_->mutex);
  // Entries arriving while logging is off are discarded; switching it off keeps those already
  // stored.
  if (state_->logging) state_->log.push_back(TLogEntry{kind, subCode, std::move(bytes)});
}

std::vector<TLogEntry> TComDispatcher::LogEntries() const {
  std::lock_guard lock(state_->mutex);
  return state_->log;
}

}  // namespace port
