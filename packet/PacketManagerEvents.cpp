// The manager's operations under its lock, the collection, the event state
// and the hand-over of events to the user-interface thread.
#include <algorithm>
#include <iostream>
#include <optional>

#include "packet/DataPacket.h"
#include "packet/HandOver.h"
#include "packet/PacketManager.h"
#include "port/SerialException.h"

namespace packet {

void TDataPacketManager::Operate(const std::function<void()>& op) {
  std::exception_ptr failure;
  {
    std::lock_guard lock(mutex_);
    try {
      op();
    } catch (...) {
      failure = std::current_exception();
    }
    // A re-offer that op asked for runs after op has finished, never inside it.
    RunPendingProcessing();
  }
  ReportDeferred();
  if (failure) std::rethrow_exception(failure);
}

void TDataPacketManager::Defer(const void* sender, std::exception_ptr error) {
  failures_.push_back(TDeferredFailure{sender, std::move(error)});
}

void TDataPacketManager::ReportDeferred() {
  std::vector<TDeferredFailure> failures;
  {
    std::lock_guard lock(mutex_);
    failures.swap(failures_);
  }
  THandOver* h = HandOver();
  for (auto& f : failures) {
    if (h != nullptr && !h->InUiThread())
      h->Post([f] { HandleApplicationException(f.sender, f.error); });
    else
      HandleApplicationException(f.sender, f.error);
  }
}

void TDataPacketManager::BeginCollect(TDataPacket* d, std::int32_t ticks) {
  collector_ = d;
  collectDeadlineMs_ = -1;
  // A negative time-out is no limit, like 0. A failure to start the timer
  // leaves the collection without a time-out; it does not stop it.
  port::TComDispatcher* disp = port_ != nullptr ? port_->Dispatcher() : nullptr;
  if (ticks > 0 && timerHandle_ != 0 && disp != nullptr) {
    collectDeadlineMs_ = disp->Clock().NowMs() + static_cast<std::int64_t>(ticks) * port::kTickMs;
    if (const int result = disp->SetTimerTrigger(timerHandle_, ticks, true); result < 0)
      std::cerr << "packet: starting the time-out of a collection failed (code " << result << ")\n";
  }
  for (std::size_t i = 0; i < detectors_.size(); ++i)
    if (detectors_[i] != d) detectors_[i]->Restart();
}

void TDataPacketManager::EndCollect(TDataPacket* d) {
  if (timerHandle_ != 0 && port_ != nullptr) {
    if (port::TComDispatcher* disp = port_->Dispatcher()) {
      const int result = disp->SetTimerTrigger(timerHandle_, 0, false);
      // Reported after the operation, so that the collection still ends cleanly.
      if (result < 0 && !d->Loading()) {
        try {
          port::RaiseIfError(result);
        } catch (...) {
          Defer(d, std::current_exception());
        }
      }
    }
  }
  collector_ = nullptr;
  ProcessData(0);
}

void TDataPacketManager::BeginEvent() {
  if (eventRunning_) return;
  eventRunning_ = true;
  for (TDataPacket* d : detectors_)
    if (d->enabled_) d->Disarm();
}

void TDataPacketManager::EndEvent() {
  if (!eventRunning_) return;
  eventRunning_ = false;
  for (std::size_t i = 0; i < detectors_.size(); ++i)
    if (detectors_[i]->enabled_) detectors_[i]->ArmAfterEvent();
  // The pending re-offer is run by the loop of the operation around the event.
  if (releaseAfterEvent_) {
    releaseAfterEvent_ = false;
    if (detectors_.empty()) PostRelease();
  }
}

bool TDataPacketManager::RunEvent(TDataPacket* d, const std::uint8_t* data, int size, const TRaise& raise) {
  // The handler gets a copy: the buffer may change or go while it runs.
  eventBytes_.assign(data, data + size);
  const std::shared_ptr<const std::atomic<bool>> alive = d->alive_;
  handingOver_ = true;

  THandOver* h = HandOver();
  port::TComDispatcher* disp = port_ != nullptr ? port_->Dispatcher() : nullptr;
  const bool synchronize = h != nullptr && disp != nullptr && disp->HasThread() && !h->InUiThread();
  auto handler = [&] {
    // The port refuses to close from this thread until the handler returns:
    // closing would wait for this very delivery.
    std::optional<port::TServingScope> serving;
    if (synchronize) serving.emplace(*disp);
    handlerThread_ = std::this_thread::get_id();
    if (*alive) raise(eventBytes_.data(), size);
    handlerThread_ = std::thread::id();
  };

  mutex_.unlock();
  try {
    if (synchronize)
      h->Synchronize(handler);
    else
      handler();
  } catch (...) {
    mutex_.lock();
    Defer(d, std::current_exception());
    mutex_.unlock();
  }
  mutex_.lock();

  handingOver_ = false;
  return *alive;
}

}  // namespace packet
