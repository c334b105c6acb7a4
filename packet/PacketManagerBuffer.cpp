// The manager's buffer: taking bytes from the port, offering them to the
// detectors, and removing what is no longer needed.
#include <algorithm>
#include <cstring>
#include <iostream>

#include "packet/DataPacket.h"
#include "packet/HandOver.h"
#include "packet/PacketManager.h"

namespace packet {

void TDataPacketManager::NoticeHandler(int notice, std::intptr_t parameter, std::intptr_t) {
  try {
    Operate([&] {
      if (!attached_) return;
      if (notice == port::kNoticeDataAvailable) {
        TakeBytes(static_cast<int>(std::min<std::intptr_t>(parameter, INT32_MAX - bufferLength_)));
      } else if (notice == port::kNoticeTimerTrigger) {
        if (parameter == timerHandle_ && timerHandle_ != 0 && collector_ != nullptr && CollectionExpired())
          collector_->HandleTimeout();
      }
    });
  } catch (...) {
    // Nothing may reach the port's thread.
    std::lock_guard lock(mutex_);
    Defer(this, std::current_exception());
  }
  ReportDeferred();
}

// A trigger notice can be on its way while the user-interface thread ends the
// collection it was for and a new one begins; only the clock tells them apart.
bool TDataPacketManager::CollectionExpired() const {
  const port::TComDispatcher* disp = port_ != nullptr ? port_->Dispatcher() : nullptr;
  return disp != nullptr && collectDeadlineMs_ >= 0 && disp->Clock().NowMs() > collectDeadlineMs_;
}

void TDataPacketManager::TakeBytes(int count) {
  if (count <= 0) return;
  port::TComDispatcher* disp = port_ != nullptr ? port_->Dispatcher() : nullptr;
  if (disp == nullptr) return;
  const std::int32_t from = bufferLength_;
  GrowFor(count);
  const int copied = disp->CopyUnread(buffer_.get() + bufferLength_, count);
  if (copied > 0)
    bufferLength_ += copied;
  else
    std::cerr << "packet: copying " << count << " announced bytes failed (code " << copied
              << "); they are taken with the next notice\n";
  ProcessData(from);
}

// Doubles, from one step, until count more bytes fit, so that a line that
// never ends costs each byte a bounded number of copies; a buffer filled
// exactly grows too.
void TDataPacketManager::GrowFor(std::int32_t count) {
  const std::int64_t needed = static_cast<std::int64_t>(bufferLength_) + count;
  if (needed < bufferCapacity_) return;
  std::int64_t capacity = std::max<std::int64_t>(2 * static_cast<std::int64_t>(bufferCapacity_), kBufferStep);
  while (capacity < needed) capacity *= 2;
  capacity = std::min<std::int64_t>(capacity, INT32_MAX);
  auto grown = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(capacity));
  if (bufferLength_ > 0) std::memcpy(grown.get(), buffer_.get(), static_cast<std::size_t>(bufferLength_));
  buffer_ = std::move(grown);
  bufferCapacity_ = static_cast<std::int32_t>(capacity);
}

void TDataPacketManager::ProcessData(std::int32_t from) {
  // Only recorded here; the operation around it runs it once it has finished
  // (or the event has ended), looping instead of recursing.
  if (!dataPending_ || from < pendingFrom_) pendingFrom_ = from;
  dataPending_ = true;
}

void TDataPacketManager::RunPendingProcessing() {
  // While a closing waits for the delivery in progress, no next one starts:
  // on a stream with a backlog of packets the closing would otherwise wait
  // until the stream pauses. The bytes left go with the closing.
  while (dataPending_ && !eventRunning_ && !closeWaiting_) {
    dataPending_ = false;
    ProcessPass(pendingFrom_);
  }
}

void TDataPacketManager::ProcessPass(std::int32_t from) {
  if (bufferLength_ <= 0) return;
  if (collector_ != nullptr) {
    collector_->ScanBytes(from);
    return;
  }
  const std::uint64_t epoch = bufferEpoch_;
  for (std::size_t i = 0; i < detectors_.size(); ++i) {
    detectors_[i]->ScanBytes(from);
    // A new collector has the rest of the batch; after a delivery or a
    // discard the bytes left are offered again from the start.
    if (collector_ != nullptr || bufferEpoch_ != epoch) return;
  }
  DropUnneededBytes();
}

// After a full pass only the bytes from the oldest partial start match on
// can be looked at again; everything before it goes.
void TDataPacketManager::DropUnneededBytes() {
  std::int32_t oldest = bufferLength_;
  for (const TDataPacket* d : detectors_)
    if (d->enabled_ && d->state_ != dsIdle && d->startIndex_ != -1) oldest = std::min(oldest, d->startIndex_);
  if (oldest == bufferLength_) {
    DiscardBuffer();
    return;
  }
  if (oldest == 0) return;
  bufferLength_ -= oldest;
  std::memmove(buffer_.get(), buffer_.get() + oldest, static_cast<std::size_t>(bufferLength_));
  for (TDataPacket* d : detectors_)
    if (d->state_ != dsIdle && d->startIndex_ != -1) d->startIndex_ -= oldest;
}

void TDataPacketManager::RemoveBytes(std::int32_t first, std::int32_t count) {
  // Clamped: the buffer may have been dropped while the event's handler ran.
  const auto end = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(static_cast<std::int64_t>(first) + count, 0, bufferLength_));
  ++bufferEpoch_;
  if (end >= bufferLength_) {
    DiscardBuffer();
    return;
  }
  bufferLength_ -= end;
  std::memmove(buffer_.get(), buffer_.get() + end, static_cast<std::size_t>(bufferLength_));
  ProcessData(0);
}

void TDataPacketManager::DiscardBuffer() {
  buffer_.reset();
  bufferLength_ = 0;
  bufferCapacity_ = 0;
  ++bufferEpoch_;
}

}  // namespace packet
