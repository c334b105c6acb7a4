#pragma once
// The simulated receiver's supply, switched on and off on command, and its
// output played out in real time: each byte is written when the 4800-baud
// UART would have handed it over.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "EventLog.h"
#include "PortReading.h"
#include "SerialOutput.h"

namespace sim {

struct PowerSettings {
  std::uint32_t firstSeed = 1;  // each power-up takes the next seed
  double aisPerSecond = TrafficSettings{}.aisPerSecond;
  std::chrono::milliseconds offTime{300};             // off period of a power cycle
  std::optional<std::chrono::milliseconds> onTime;    // switch off by itself after this
};

class ReceiverPower {
public:
  ReceiverPower(SerialOutput& output, EventLog& log, const PowerSettings& settings);
  ~ReceiverPower();
  ReceiverPower(const ReceiverPower&) = delete;
  ReceiverPower& operator=(const ReceiverPower&) = delete;

  // Switches the receiver off, if it is on, and on again after the off time
  // as a receiver whose output rate is rate (4800 or 38400).
  void PowerCycle(int rate);
  // Switches it off at once, in the middle of a line if it is sending one.
  void PowerOff();

private:
  using Clock = std::chrono::steady_clock;

  void Run();
  void SwitchOff(Clock::time_point at);
  void SwitchOn(Clock::time_point now);
  void Finish();
  void WriteOut(const std::vector<ReadByte>& bytes);

  SerialOutput& output_;
  EventLog& log_;
  const PowerSettings settings_;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool offRequested_ = false;
  std::optional<int> pendingRate_;
  Clock::time_point onAt_;

  // Guarded by mutex_ too; the running thread lets go of it only to write.
  std::optional<PortReading> reading_;
  bool supplyOn_ = false;
  Clock::time_point origin_;
  std::optional<Clock::time_point> autoOffAt_;
  std::uint32_t nextSeed_;
  long lost_ = 0;
  bool writeFailed_ = false;

  std::thread thread_;
};

}  // namespace sim
