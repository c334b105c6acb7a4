#pragma once
// A detector of packets in the bytes received on one serial port.
#include <cstdint>
#include <functional>
#include <string>

#include "port/ComPort.h"
#include "port/Component.h"

namespace packet {

class TDataPacketManager;

enum TPacketStartCond { scString, scAnyData };
enum TPacketEndCond { ecString, ecPacketSize };

// A set of end conditions.
class TPacketEndSet {
public:
  constexpr TPacketEndSet() = default;
  constexpr TPacketEndSet(std::initializer_list<TPacketEndCond> conds) {
    for (auto c : conds) bits_ |= Bit(c);
  }
  constexpr bool Contains(TPacketEndCond c) const { return (bits_ & Bit(c)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr bool operator==(const TPacketEndSet&) const = default;

private:
  static constexpr unsigned Bit(TPacketEndCond c) { return 1u << static_cast<unsigned>(c); }
  unsigned bits_ = 0;
};

enum TDetectorState { dsIdle, dsWaiting, dsCollecting };

using TPacketNotifyEvent = std::function<void(port::TComponent* sender, const std::uint8_t* data, int size)>;
using TStringPacketNotifyEvent = std::function<void(port::TComponent* sender, const std::string& data)>;

class TDataPacket : public port::TComponent {
public:
  explicit TDataPacket(port::TComponent* owner);
  ~TDataPacket() override;

  bool Enabled() const;
  void SetEnabled(bool v);
  bool AutoEnable() const;
  void SetAutoEnable(bool v);
  TPacketStartCond StartCond() const;
  void SetStartCond(TPacketStartCond v);
  TPacketEndSet EndCond() const;
  void SetEndCond(TPacketEndSet v);
  const std::string& StartString() const;
  void SetStartString(std::string v);
  const std::string& EndString() const;
  void SetEndString(std::string v);
  bool IgnoreCase() const;
  void SetIgnoreCase(bool v);
  port::TCustomComPort* ComPort() const;
  void SetComPort(port::TCustomComPort* v);
  std::int32_t PacketSize() const;
  void SetPacketSize(std::int32_t v);
  bool IncludeStrings() const;
  void SetIncludeStrings(bool v);
  std::int32_t TimeOut() const;
  void SetTimeOut(std::int32_t v);

  TPacketNotifyEvent OnPacket;
  TStringPacketNotifyEvent OnStringPacket;
  port::TNotifyEvent OnTimeout;

  TDetectorState State() const;

protected:
  void AfterFormLoaded() override;
  void Notification(port::TComponent* component, port::TOperation operation) override;

  // The rest (internal state, Arm, Disarm, Restart, ScanBytes, HandleTimeout)
  // is the packet layer's own.
};

}  // namespace packet
