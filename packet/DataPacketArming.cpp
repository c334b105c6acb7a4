// Arming and disarming a detector, its checks, and its state changes.
#include <exception>

#include "packet/DataPacket.h"
#include "packet/PacketErrors.h"
#include "packet/PacketManager.h"

namespace packet {

namespace {

enum TArmingError : int {
  aeStartEmpty = -5501,
  aeSizeBelowStart = -5502,
  aeNoEndCondition = -5503,
  aeEndEmpty = -5504,
  aeSizeZero = -5505,
};

// Only the text as written counts for emptiness, but a text that compiles to
// no byte at all (a lone backslash) could never match either.
bool MatchesNothing(const std::string& text) { return CompilePattern(text, false).Empty(); }

}  // namespace

// Every check runs before arming changes anything, so that a detector that
// fails leaves no trace on its port.
void TDataPacket::CheckSettings() const {
  if (startCond_ == scString) {
    if (MatchesNothing(startString_)) throw EInvalidProperty(aeStartEmpty, "Start string is empty");
    if (endCond_.Contains(ecPacketSize) && static_cast<std::int64_t>(startString_.size()) > packetSize_)
      throw EInvalidProperty(aeSizeBelowStart, "Packet size cannot be smaller than start string");
  } else if (endCond_.Empty()) {
    throw EInvalidProperty(aeNoEndCondition, "CharCount packets must have an end-condition");
  }
  if (endCond_.Contains(ecString) && MatchesNothing(endString_))
    throw EInvalidProperty(aeEndEmpty, "End string is empty");
  if (endCond_.Contains(ecPacketSize) && packetSize_ <= 0)
    throw EInvalidProperty(aeSizeZero, "Packet size cannot be zero");
}

void TDataPacket::Arm() {
  if (Designing()) return;
  if (Loading()) {
    armPending_ = true;
    return;
  }
  const bool active = manager_ != nullptr && manager_->Active();
  if (active) {
    if (manager_->EventRunning()) {
      armPending_ = true;
      return;
    }
    WriteLog(lcEnable);
    if (startCond_ == scString) WriteLog(lcStartStr, startString_);
    CheckSettings();
  }
  sizeLimit_ = packetSize_;
  startMatched_ = 0;
  endMatched_ = 0;
  startIndex_ = -1;
  if (!active) return;

  startPattern_ = startCond_ == scString ? CompilePattern(startString_, ignoreCase_) : TPattern{};
  endPattern_ = CompilePattern(endString_, ignoreCase_);
  if (startCond_ == scString)
    SetState(dsWaiting);
  else if (manager_->Collector() == nullptr)
    SetState(dsCollecting);
  else
    collectPending_ = true;
  if (endCond_.Contains(ecString)) WriteLog(lcEndStr, endString_);
}

// Arming at the end of an event or on a restart runs on the dispatcher thread:
// a detector that fails is left idle and disabled, and its failure goes to
// the application instead of stopping the others.
void TDataPacket::ArmAfterEvent() {
  try {
    Arm();
  } catch (...) {
    enabled_ = false;
    manager_->Defer(this, std::current_exception());
  }
}

void TDataPacket::Disarm() {
  if (!armPending_ && !collectPending_ && state_ == dsIdle) return;
  armPending_ = false;
  collectPending_ = false;
  if (manager_ == nullptr) return;
  SetState(dsIdle);
  WriteLog(lcDisable);
}

void TDataPacket::Restart() {
  if (!enabled_ || comPort_ == nullptr) return;
  Disarm();
  ArmAfterEvent();
}

void TDataPacket::SetState(TDetectorState s) {
  if (s == state_) return;
  if (s == dsCollecting)
    manager_->BeginCollect(this, timeOut_);
  else if (manager_->Collector() == this)
    manager_->EndCollect(this);
  state_ = s;
  WriteLog(s == dsIdle ? lcIdle : s == dsWaiting ? lcWaiting : lcCollecting);
}

void TDataPacket::WriteLog(TLogCode code, std::string_view bytes) const {
  port::TComDispatcher* d = comPort_ != nullptr ? comPort_->Dispatcher() : nullptr;
  if (d == nullptr || !d->Logging()) return;
  d->WriteLog(port::kLogKindPacket, code, bytes.empty() ? "Packet:" + Name() : std::string(bytes));
}

}  // namespace packet
