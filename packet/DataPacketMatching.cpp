// Matching the manager's buffer, delivering a packet and timing out.
#include <exception>
#include <string>

#include "packet/DataPacket.h"
#include "packet/HandOver.h"
#include "packet/PacketManager.h"

namespace packet {

namespace {
// Returned by a scan step that ended the scan (a packet was delivered).
constexpr int kStopped = -1;
}  // namespace

void TDataPacket::ScanBytes(int from) {
  if (!enabled_) return;
  int pos = from;
  while (manager_ != nullptr && pos < manager_->BufferLength()) {
    switch (state_.load()) {
      case dsIdle:
        if (!collectPending_) return;
        collectPending_ = false;
        SetState(dsCollecting);  // this byte is the first one collected
        break;
      case dsWaiting:
        pos = ScanWaiting(pos);
        break;
      case dsCollecting:
        pos = ScanCollecting(pos) ? kStopped : manager_->BufferLength();
        break;
    }
    if (pos == kStopped) return;
  }
}

// Hunts for the start string from pos; returns where to go on, or kStopped.
int TDataPacket::ScanWaiting(int pos) {
  const std::uint8_t* buf = manager_->Buffer();
  const int length = manager_->BufferLength();
  while (pos < length) {
    if (startIndex_ == -1) {
      pos = static_cast<int>(startPattern_.FindStart(buf + pos, buf + length, ignoreCase_) - buf);
      if (pos == length) break;
    }
    if (startPattern_.Matches(startMatched_, buf[pos], ignoreCase_)) {
      if (startIndex_ == -1) startIndex_ = pos;
      if (++startMatched_ < startPattern_.Size()) {
        ++pos;
        continue;
      }
      if (endCond_.Empty()) {
        packetLength_ = pos - startIndex_ + 1;
        CompletePacket(true);
        return kStopped;
      }
      // The end condition is looked for only after the start string.
      SetState(dsCollecting);
      return pos + 1;
    }
    // A broken partial match: the next candidate may begin inside it.
    pos = startIndex_ + 1;
    startIndex_ = -1;
    startMatched_ = 0;
  }
  return pos;
}

// Collects from pos to the end of the buffer; true when a packet ended.
bool TDataPacket::ScanCollecting(int pos) {
  const std::uint8_t* buf = manager_->Buffer();
  const int length = manager_->BufferLength();
  for (; pos < length; ++pos) {
    if (startIndex_ == -1) startIndex_ = pos;
    const int count = pos - startIndex_ + 1;
    // The count is tested first: a byte that ends both ends the packet by count.
    if (endCond_.Contains(ecPacketSize) && count >= sizeLimit_) {
      packetLength_ = count;
      CompletePacket(true);
      return true;
    }
    if (endCond_.Contains(ecString)) {
      const std::uint8_t* afterStart = buf + startIndex_ + startPattern_.Size();
      endMatched_ = endPattern_.PrefixEndingAt(afterStart, buf + pos, endMatched_, ignoreCase_);
      if (endMatched_ == endPattern_.Size()) {
        packetLength_ = count;
        CompletePacket(false);
        return true;
      }
    }
  }
  return false;
}

void TDataPacket::CompletePacket(bool byCount) {
  TDataPacketManager* m = manager_;
  const std::int32_t first = startIndex_;
  const std::int32_t raw = packetLength_;
  m->BeginEvent();
  ApplyEnabled(false);

  packetData_ = first;
  if (startCond_ == scString && !includeStrings_) {
    packetData_ += startPattern_.Size();
    packetLength_ -= startPattern_.Size();
  }
  if (!includeStrings_ && !byCount) packetLength_ -= endPattern_.Size();

  const std::uint8_t* data = m->Buffer() + packetData_;
  WriteLog(lcStringPacket);
  WriteLog(byCount ? lcSizePacket : lcStringPacket,
           std::string_view(reinterpret_cast<const char*>(data), static_cast<std::size_t>(packetLength_)));

  // This detector may be gone once its handler has returned.
  bool autoEnableHere = false;
  const bool alive = m->RunEvent(this, data, packetLength_, [&](const std::uint8_t* bytes, int size) {
    autoEnableHere = RaiseEvents(m, bytes, size);
  });
  m->RemoveBytes(first, raw);
  if (alive && autoEnableHere) EnableAfterEvent(m);
  m->EndEvent();
}

// Under m's lock, after the hand-over. The user may have moved the detector
// to another port between its handler's return and this: it is no longer
// m's to arm, and the user-interface thread enables it where it is now.
void TDataPacket::EnableAfterEvent(TDataPacketManager* m) {
  if (manager_ == m) {
    ApplyEnabled(true);
    return;
  }
  if (THandOver* h = HandOver())
    h->Post([this, alive = alive_] {
      if (*alive) EnableReportingFailure();
    });
}

void TDataPacket::HandleTimeout() {
  TDataPacketManager* m = manager_;
  m->BeginEvent();
  WriteLog(lcTimeout);
  ApplyEnabled(false);
  m->RunEvent(this, nullptr, 0, [this](const std::uint8_t*, int) { RaiseTimeout(); });
  m->DiscardBuffer();
  m->EndEvent();
}

// On the user-interface thread. A handler may destroy its own detector: each
// handler is copied before it runs, OnStringPacket is skipped when OnPacket
// destroyed it, and nothing of it is touched after. A handler that only
// unbinds it, or binds it to a port again, leaves both events and AutoEnable
// in force; when it now belongs to another manager (or none), AutoEnable is
// applied here, under that manager's own lock. Returns whether AutoEnable is
// left to the manager of this event.
bool TDataPacket::RaiseEvents(TDataPacketManager* m, const std::uint8_t* data, int size) {
  const auto alive = alive_;
  try {
    if (const TPacketNotifyEvent onPacket = OnPacket) onPacket(this, data, size);
    if (!*alive) return false;
    if (const TStringPacketNotifyEvent onString = OnStringPacket)
      onString(this, std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)));
  } catch (...) {
    HandleApplicationException(this, std::current_exception());
  }
  if (!*alive || !autoEnable_) return false;
  if (manager_ == m) return true;
  EnableReportingFailure();
  return false;
}

void TDataPacket::EnableReportingFailure() {
  try {
    SetEnabled(true);
  } catch (...) {
    HandleApplicationException(this, std::current_exception());
  }
}

void TDataPacket::RaiseTimeout() {
  try {
    if (const port::TNotifyEvent onTimeout = OnTimeout) onTimeout(this);
  } catch (...) {
    HandleApplicationException(this, std::current_exception());
  }
}

}  // namespace packet
