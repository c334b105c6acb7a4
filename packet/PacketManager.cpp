// The manager's life: creation and destruction, binding, activation, the
// port's notifications and the deferred release.
#include "packet/PacketManager.h"

#include <algorithm>
#include <iostream>

#include "packet/DataPacket.h"
#include "packet/HandOver.h"
#include "packet/PacketManagerList.h"

namespace packet {

namespace {
std::atomic<std::uint64_t> nextSerial{1};
}  // namespace

TDataPacketManager::TDataPacketManager(port::TCustomComPort* port) : port_(port), serial_(nextSerial++) {
  port_->AddPortUser(this, [this](port::TCustomComPort& p, int code) { PortNotify(p, code); });
  PacketManagers().Add(this);
  std::lock_guard lock(mutex_);
  SetActive(port_->Open() && !port_->Loading() && !port_->Designing());
  activateAfterLoad_ = !port_->Designing() && !active_ && port_->Open();
}

TDataPacketManager::~TDataPacketManager() {
  destroying_ = true;
  PacketManagers().Remove(this);
  {
    std::unique_lock lock(mutex_);
    WaitForHandOver(lock);
    SetActive(false);
  }
  ReleaseTriggers();
  if (port_ != nullptr) port_->RemovePortUser(this);
  DiscardBuffer();
  ReportDeferred();
}

void TDataPacketManager::AddDetector(TDataPacket* d) {
  detectors_.push_back(d);
  d->manager_ = this;
  // A release already posted finds the manager in use and leaves it.
  releaseAfterEvent_ = false;
  releaseNow_ = false;
}

void TDataPacketManager::RemoveDetector(TDataPacket* d) {
  // Its positions refer to this buffer: a collection it holds ends here.
  if (d->state_ != dsIdle || d->collectPending_) d->Disarm();
  std::erase(detectors_, d);
  d->manager_ = nullptr;
  if (!detectors_.empty() || destroying_) return;
  if (eventRunning_)
    releaseAfterEvent_ = true;
  else
    PostRelease();
}

void TDataPacketManager::Unbind(TDataPacket* d) {
  TDataPacketManager* m = d->manager_;
  m->Operate([&] { m->RemoveDetector(d); });
  bool freeNow = false;
  {
    std::lock_guard lock(m->mutex_);
    freeNow = m->releaseNow_ && m->detectors_.empty() && !m->eventRunning_;
  }
  if (freeNow) delete m;
}

void TDataPacketManager::ActivateIfPending() {
  Operate([&] {
    if (!activateAfterLoad_) return;
    SetActive(true);
    activateAfterLoad_ = false;
  });
}

void TDataPacketManager::SetActive(bool v) {
  if (v == active_) return;
  if (v)
    Attach();
  else
    Detach();
  // A port that is not open (its opening while loading failed) has nothing
  // to attach to: the manager stays inactive and attaches at the next opening.
  active_ = v && attached_;
}

void TDataPacketManager::Attach() {
  if (attached_ || port_ == nullptr) return;
  port::TComDispatcher* d = port_->Dispatcher();
  if (d == nullptr) return;
  d->AddEventTrigger(this, [this](int notice, std::intptr_t parameter, std::intptr_t data) {
    NoticeHandler(notice, parameter, data);
  });
  attached_ = true;
  const int handle = d->AddTimerTrigger();
  if (handle > 0) {
    timerHandle_ = handle;
    return;
  }
  timerHandle_ = 0;
  std::cerr << "packet: the port gave no timer trigger (code " << handle
            << "); collections on it have no time-out\n";
}

// The handler and the trigger are removed after the lock is released
// (ReleaseTriggers): removing the handler waits for a notice in progress,
// which may itself be waiting for this lock.
void TDataPacketManager::Detach() {
  if (!attached_) return;
  if (port::TComDispatcher* d = port_ != nullptr ? port_->Dispatcher() : nullptr) {
    detachFrom_ = d;
    detachTimer_ = timerHandle_;
    timerHandle_ = 0;
  }
  attached_ = false;
  DiscardBuffer();
}

void TDataPacketManager::ReleaseTriggers() {
  port::TComDispatcher* d = nullptr;
  std::int32_t timer = 0;
  {
    std::lock_guard lock(mutex_);
    std::swap(d, detachFrom_);
    std::swap(timer, detachTimer_);
  }
  if (d == nullptr) return;
  if (timer != 0) {
    if (const int result = d->RemoveTimerTrigger(timer); result < 0)
      std::cerr << "packet: removing the timer trigger " << timer << " failed (code " << result << ")\n";
  }
  d->RemoveEventTrigger(this);
}

void TDataPacketManager::PortNotify(port::TCustomComPort&, int code) {
  if (code == port::kPortOpened) {
    // A detector that fails its checks stops the arming there: its failure
    // reaches the opener, and a failed opening closes the port again.
    Operate([&] {
      SetActive(true);
      ArmEnabled();
    });
    return;
  }
  Close(code);
}

void TDataPacketManager::ArmEnabled() {
  for (TDataPacket* d : detectors_)
    if (d->enabled_) d->Arm();
}

// Closing, closed or the port going away: disarm, detach, drop the bytes.
// A delivery waiting for the user-interface thread is let finish first.
void TDataPacketManager::Close(int code) {
  {
    std::unique_lock lock(mutex_);
    WaitForHandOver(lock);
    DisarmAll();
    RunPendingProcessing();
    SetActive(false);
    if (code == port::kPortDestroying) port_ = nullptr;
  }
  ReleaseTriggers();
  ReportDeferred();
}

void TDataPacketManager::DisarmAll() {
  for (TDataPacket* d : detectors_) d->Disarm();
}

void TDataPacketManager::WaitForHandOver(std::unique_lock<std::mutex>& lock) {
  closeWaiting_ = true;
  // The handler's own thread cannot wait for it: the delivery returns after it.
  while (handingOver_ && handlerThread_.load() != std::this_thread::get_id()) {
    lock.unlock();
    port::WaitServing([this] { return !handingOver_.load(); });
    lock.lock();
  }
  closeWaiting_ = false;
}

void TDataPacketManager::PostRelease() {
  if (releasePosted_) return;
  THandOver* h = HandOver();
  if (h == nullptr) {
    releaseNow_ = true;
    return;
  }
  releasePosted_ = true;
  h->Post([serial = serial_] {
    if (TDataPacketManager* m = PacketManagers().FindBySerial(serial)) m->DeferredFree();
  });
}

void TDataPacketManager::DeferredFree() {
  bool unused = false;
  {
    std::lock_guard lock(mutex_);
    releasePosted_ = false;
    // Never while an event runs: its end posts the release again, once.
    if (eventRunning_)
      releaseAfterEvent_ = detectors_.empty();
    else
      unused = detectors_.empty();
  }
  if (unused) delete this;
}

}  // namespace packet
