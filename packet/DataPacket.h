/*
 * Finds packets with a small state machine over the manager's shared buffer: the detector keeps
 * offsets and match counts, while the bytes belong to the manager. Arm checks the settings and
 * enters dsWaiting for a start string or dsCollecting without one; ScanBytes then advances the
 * state until the count or the end string is reached. CompletePacket disables the detector before
 * it raises the events, and with AutoEnable on it is enabled again afterwards. The matching state
 * changes under the manager's lock, which is released while handlers run.
 */
#pragma once
// A detector of packets in the bytes received on one serial port.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "packet/Pattern.h"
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
  // ecString gives 1 and ecPacketSize 2, so a set of both holds 3.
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

private:
  friend class TDataPacketManager;

  // Sub-codes of the dispatch log entries a detector writes.
  enum TLogCode {
    lcEnable = 242, lcDisable = 243, lcStringPacket = 244, lcSizePacket = 245, lcTimeout = 246,
    lcStartStr = 247, lcEndStr = 248, lcIdle = 249, lcWaiting = 250, lcCollecting = 251,
  };

  // Runs f with the manager's lock held (directly when unbound).
  template <typename F> void Guarded(F&& f);

  void ApplyEnabled(bool v);
  void CheckSettings() const;
  void Arm();
  void ArmAfterEvent();
  void Disarm();
  void Restart();
  void SetState(TDetectorState s);
  void ScanBytes(int from);
  int ScanWaiting(int pos);
  bool ScanCollecting(int pos);
  // byCount keeps an end string from being cut off; it is also true when the start string alone is
  // the packet.
  void CompletePacket(bool byCount);
  void HandleTimeout();
  bool RaiseEvents(TDataPacketManager* m, const std::uint8_t* data, int size);
  void EnableAfterEvent(TDataPacketManager* m);
  void EnableReportingFailure();
  void RaiseTimeout();
  // With no bytes the entry names the detector.
  void WriteLog(TLogCode code, std::string_view bytes = {}) const;

  // Published properties.
  std::atomic<bool> enabled_{false};
  bool autoEnable_ = true;
  TPacketStartCond startCond_ = scString;
  // Empty is accepted only with a start string, which is then the whole packet.
  TPacketEndSet endCond_;
  std::string startString_;
  std::string endString_;
  bool ignoreCase_ = true;
  port::TCustomComPort* comPort_ = nullptr;
  std::int32_t packetSize_ = 0;
  bool includeStrings_ = true;
  // Handed to BeginCollect, so it limits collecting and not the wait for a start string.
  std::int32_t timeOut_ = 2184;

  // Matching state, guarded by the manager's lock.
  TDataPacketManager* manager_ = nullptr;
  std::atomic<TDetectorState> state_{dsIdle};
  TPattern startPattern_;
  TPattern endPattern_;
  // Offset of the packet's first byte in the manager's buffer, -1 while there is none; it must
  // shift when bytes before it are dropped.
  std::int32_t startIndex_ = -1;
  std::int32_t startMatched_ = 0;
  std::int32_t endMatched_ = 0;
  std::int32_t sizeLimit_ = 0;
  std::int32_t packetData_ = 0;
  // Raw length first, then cut when strings are excluded: start AB, end C and bytes ABxyC give 5,
  // then 5 - 2 - 1 = 2 from offset 2.
  std::int32_t packetLength_ = 0;
  bool armPending_ = false;
  // Set when another detector is collecting; the next byte offered to this one starts its
  // collection.
  bool collectPending_ = false;

  // False once destruction has begun; deliveries in progress hold a copy.
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace packet
