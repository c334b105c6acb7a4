#pragma once
// The one packet manager of a serial port: it takes every received byte from
// the port, keeps the bytes in one buffer, offers them to its detectors in
// binding order, lets one detector at a time collect, owns the collection's
// timer trigger and runs each delivery or time-out as an event.
//
// One lock per manager keeps the user-interface thread's operations apart
// from the dispatcher thread's processing. It is never held while an event
// handler runs: the packet's bytes are copied first and the lock is released
// across the hand-over.
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "port/ComPort.h"

namespace packet {

class TDataPacket;

// The buffer's first capacity; it doubles from there.
inline constexpr int kBufferStep = 8192;

class TDataPacketManager {
public:
  explicit TDataPacketManager(port::TCustomComPort* port);
  ~TDataPacketManager();
  TDataPacketManager(const TDataPacketManager&) = delete;
  TDataPacketManager& operator=(const TDataPacketManager&) = delete;

  // Runs op with the lock held, then any processing it asked for; a failure
  // it left for the application is reported once the lock is free, and an
  // exception from op itself reaches the caller.
  void Operate(const std::function<void()>& op);

  // Binding, from a detector's ComPort setter (inside Operate).
  void AddDetector(TDataPacket* d);
  void RemoveDetector(TDataPacket* d);
  // Unbinds d and, without a hand-over to post the release to, frees a
  // manager left empty at once. The manager may be gone when this returns.
  static void Unbind(TDataPacket* d);
  void ActivateIfPending();

  // Collection and the event state, used by the detectors (lock held).
  void BeginCollect(TDataPacket* d, std::int32_t ticks);
  void EndCollect(TDataPacket* d);
  void BeginEvent();
  void EndEvent();
  // Hands an event to the user-interface thread and waits for it, with the
  // lock released. Returns false when the detector was destroyed meanwhile
  // (its handlers are then not called, or not called again).
  using TRaise = std::function<void(const std::uint8_t* data, int size)>;
  bool RunEvent(TDataPacket* d, const std::uint8_t* data, int size, const TRaise& raise);
  void RemoveBytes(std::int32_t first, std::int32_t count);
  void DiscardBuffer();
  void ProcessData(std::int32_t from);
  // A failure to pass to the application's exception handler after the lock
  // is released (never on a port thread).
  void Defer(const void* sender, std::exception_ptr error);

  // Entry points from the port (the lock is taken inside).
  void PortNotify(port::TCustomComPort& port, int code);
  void NoticeHandler(int notice, std::intptr_t parameter, std::intptr_t data);
  // The posted release job: frees the manager if it is still unused.
  void DeferredFree();

  // The state below is read with the lock held (or with no thread running).
  port::TCustomComPort* Port() const { return port_; }
  void ClearPort() { port_ = nullptr; }
  std::uint64_t Serial() const { return serial_; }
  const std::vector<TDataPacket*>& Detectors() const { return detectors_; }
  bool Active() const { return active_; }
  bool EventRunning() const { return eventRunning_; }
  TDataPacket* Collector() const { return collector_; }
  const std::uint8_t* Buffer() const { return buffer_.get(); }
  std::int32_t BufferLength() const { return bufferLength_; }
  std::int32_t BufferCapacity() const { return bufferCapacity_; }
  std::int32_t TimerHandle() const { return timerHandle_; }

private:
  void SetActive(bool v);
  void Attach();
  void Detach();
  void ReleaseTriggers();
  void Close(int code);
  void ArmEnabled();
  void DisarmAll();
  void RunPendingProcessing();
  void ProcessPass(std::int32_t from);
  void DropUnneededBytes();
  bool CollectionExpired() const;
  void TakeBytes(int count);
  void GrowFor(std::int32_t needed);
  void WaitForHandOver(std::unique_lock<std::mutex>& lock);
  void ReportDeferred();
  void PostRelease();

  std::mutex mutex_;
  port::TCustomComPort* port_;
  const std::uint64_t serial_;
  std::vector<TDataPacket*> detectors_;
  bool active_ = false;
  bool attached_ = false;
  bool activateAfterLoad_ = false;
  bool destroying_ = false;

  std::unique_ptr<std::uint8_t[]> buffer_;
  std::int32_t bufferLength_ = 0;
  std::int32_t bufferCapacity_ = 0;

  TDataPacket* collector_ = nullptr;
  std::int32_t timerHandle_ = 0;
  // When the current collection's time-out falls due on the port's clock; -1 for none.
  std::int64_t collectDeadlineMs_ = -1;

  bool eventRunning_ = false;
  bool dataPending_ = false;
  std::int32_t pendingFrom_ = 0;
  // The bytes of the event being handed over, taken before the lock is released.
  std::vector<std::uint8_t> eventBytes_;
  // Bumped by every delivery and discard: a pass that sees it change ends.
  std::uint64_t bufferEpoch_ = 0;

  // An event being handed over, and the thread running its handler.
  std::atomic<bool> handingOver_{false};
  // A closing waits for that hand-over to end (under the lock).
  bool closeWaiting_ = false;
  std::atomic<std::thread::id> handlerThread_{};

  // Deferred release: a job is queued; or one is due when the event ends.
  // Without a hand-over to post to, releaseNow_ marks a manager that Unbind frees.
  bool releasePosted_ = false;
  bool releaseAfterEvent_ = false;
  bool releaseNow_ = false;

  struct TDeferredFailure {
    const void* sender;
    std::exception_ptr error;
  };
  std::vector<TDeferredFailure> failures_;

  // What detaching left to remove once the lock is released.
  port::TComDispatcher* detachFrom_ = nullptr;
  std::int32_t detachTimer_ = 0;
};

}  // namespace packet
