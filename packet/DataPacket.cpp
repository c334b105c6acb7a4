// The detector's properties, binding and component hooks.
#include "packet/DataPacket.h"

#include "packet/PacketManager.h"
#include "packet/PacketManagerList.h"

namespace packet {

// Runs a change through the manager's Operate while bound, and directly otherwise. The setters'
// lambdas capture their parameters by reference, so f has to run before the setter returns.
template <typename F>
void TDataPacket::Guarded(F&& f) {
  if (manager_ != nullptr)
    manager_->Operate(f);
  else
    f();
}

TDataPacket::TDataPacket(port::TComponent* owner) : port::TComponent(owner) {}

// The alive flag falls before the unbinding, so whatever looks at it during SetComPort already
// sees a detector that is going.
TDataPacket::~TDataPacket() {
  BeginDestroy();
  *alive_ = false;
  SetComPort(nullptr);
}

bool TDataPacket::Enabled() const { return enabled_; }

void TDataPacket::SetEnabled(bool v) {
  Guarded([&] { ApplyEnabled(v); });
}

// The unguarded core of SetEnabled, for callers already inside Guarded. An unchanged value returns
// at once, so enabling twice does not arm twice.
void TDataPacket::ApplyEnabled(bool v) {
  if (v == enabled_) return;
  if (v) {
    // Armed before the flag is set: if Arm throws, the detector still reads as disabled.
    Arm();
    enabled_ = true;
  } else {
    Disarm();
    enabled_ = false;
  }
}

bool TDataPacket::AutoEnable() const { return autoEnable_; }
void TDataPacket::SetAutoEnable(bool v) {
  Guarded([&] { autoEnable_ = v; });
}

TPacketStartCond TDataPacket::StartCond() const { return startCond_; }
// Only stored: unlike the end condition, a new start condition does not disarm and re-arm an
// enabled detector.
void TDataPacket::SetStartCond(TPacketStartCond v) {
  Guarded([&] { startCond_ = v; });
}

TPacketEndSet TDataPacket::EndCond() const { return endCond_; }
void TDataPacket::SetEndCond(TPacketEndSet v) {
  // Re-armed with the new value when it was enabled.
  Guarded([&] {
    // For a disabled detector both ApplyEnabled calls do nothing and the value is just stored. If
    // Arm throws on the new value, that value stays and the detector is left disabled.
    const bool was = enabled_;
    ApplyEnabled(false);
    endCond_ = v;
    ApplyEnabled(was);
  });
}

const std::string& TDataPacket::StartString() const { return startString_; }
void TDataPacket::SetStartString(std::string v) {
  Guarded([&] { startString_ = std::move(v); });
}

const std::string& TDataPacket::EndString() const { return endString_; }
void TDataPacket::SetEndString(std::string v) {
  Guarded([&] {
    const bool was = enabled_;
    ApplyEnabled(false);
    endString_ = std::move(v);
    ApplyEnabled(was);
  });
}

bool TDataPacket::IgnoreCase() const { return ignoreCase_; }
void TDataPacket::SetIgnoreCase(bool v) {
  Guarded([&] { ignoreCase_ = v; });
}

port::TCustomComPort* TDataPacket::ComPort() const { return comPort_; }

// Leaves the old port's manager before comPort_ changes, then joins the new port's; null stops
// after the leaving.
void TDataPacket::SetComPort(port::TCustomComPort* v) {
  if (v == comPort_) return;
  if (manager_ != nullptr) TDataPacketManager::Unbind(this);
  comPort_ = v;
  if (v == nullptr) return;
  TDataPacketManager* m = PacketManagers().Obtain(v);
  // Called on the new manager by hand, since Guarded goes by manager_, which this method has not
  // set.
  m->Operate([&] { m->AddDetector(this); });
}

std::int32_t TDataPacket::PacketSize() const { return packetSize_; }
void TDataPacket::SetPacketSize(std::int32_t v) {
  Guarded([&] { packetSize_ = v; });
}

bool TDataPacket::IncludeStrings() const { return includeStrings_; }
void TDataPacket::SetIncludeStrings(bool v) {
  Guarded([&] { includeStrings_ = v; });
}

std::int32_t TDataPacket::TimeOut() const { return timeOut_; }
void TDataPacket::SetTimeOut(std::int32_t v) {
  Guarded([&] { timeOut_ = v; });
}

TDetectorState TDataPacket::State() const { return state_; }

// The manager's pending activation comes first, then the arming that was put off until the form
// had loaded.
void TDataPacket::AfterFormLoaded() {
  port::TComponent::AfterFormLoaded();
  if (manager_ != nullptr) manager_->ActivateIfPending();
  Guarded([&] {
    if (!armPending_) return;
    // Cleared first: arming inside an event sets it again.
    armPending_ = false;
    Arm();
  });
}

// A port being removed is let go before it is gone. An inserted port is adopted only while the
// detector has none, so with two inserted in turn the first is kept.
void TDataPacket::Notification(port::TComponent* component, port::TOperation operation) {
  port::TComponent::Notification(component, operation);
  if (operation == port::TOperation::opRemove && component == comPort_) {
    SetComPort(nullptr);
  } else if (operation == port::TOperation::opInsert && comPort_ == nullptr) {
    if (auto* p = dynamic_cast<port::TCustomComPort*>(component)) SetComPort(p);
  }
}

}  // namespace packet
