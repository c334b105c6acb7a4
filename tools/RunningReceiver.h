#pragma once
// A receiver that has been on long since, played out in real time: RMC
// lines of a GPS with a fix once a second and the AIS reports it hears, at
// its output rate (any of kRunningRates), each line written when its last
// bit is on the wire. The bytes pass as sent while the reading end of the
// pseudo-terminal has set its line to the output rate; at any other rate
// they pass through the UART model at the reader's rate, as that port would
// read them. What it hears is random reports (ReceiverTraffic.h), or an
// installation (Installation.h).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "EventLog.h"
#include "Installation.h"
#include "SerialOutput.h"

namespace sim {

class RunningReceiver {
public:
  RunningReceiver(SerialOutput& output, EventLog& log, double aisPerSecond, std::uint32_t seed,
                  const std::optional<InstallationSettings>& installation);
  ~RunningReceiver();
  RunningReceiver(const RunningReceiver&) = delete;
  RunningReceiver& operator=(const RunningReceiver&) = delete;

  // Starts running at rate, from its first RMC line; a receiver that ran
  // already starts over.
  void Start(int rate);
  // Stops it at once, in the middle of a line if need be.
  void Stop();

private:
  using Clock = std::chrono::steady_clock;

  // Throws std::invalid_argument for a rate the receiver does not have.
  std::unique_ptr<LineSource> Lines(int rate) const;
  void Run();
  // Plays one start out until Stop, another Start or the end.
  void Play(std::unique_lock<std::mutex>& lock, int rate, unsigned start);
  void WriteLine(const std::string& text, int rate, bool isRmc);

  SerialOutput& output_;
  EventLog& log_;
  const double aisPerSecond_;
  const std::uint32_t seed_;
  const std::optional<InstallationSettings> installation_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<int> rate_;
  unsigned starts_ = 0;  // counts Start and Stop calls
  bool quitting_ = false;
  bool writeFailed_ = false;
  std::thread thread_;
};

}  // namespace sim
