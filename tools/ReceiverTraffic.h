#pragma once
// What a powered-up receiver sends, line by line, and when it starts each
// line on its transmit wire.
//
// At power-up it sends the baud line at 4800 baud; then, at its output rate,
// the RMC report of its GPS 150 ms after the baud line and every second after,
// and between them the AIS reports it hears, which come in at random (a
// Poisson stream) from the first RMC report on. Lines leave back to back,
// first come first served, the RMC report first when it is due; an AIS report
// that has waited longer than a second is dropped, as a receiver with a full
// output queue does. At 4800 baud the line fills up in a busy area and many
// reports are dropped; at 38400 baud all of them go out.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "LineSource.h"
#include "ReceiverSentences.h"

namespace sim {

struct TrafficSettings {
  int outputRate = 4800;         // 4800 or 38400; running: any of kRunningRates
  std::uint32_t seed = 1;
  double aisPerSecond = 40.0;    // AIS reports heard per second (a busy port)
  bool running = false;          // on long since: no baud line, a GPS with a fix
};

inline constexpr std::int64_t kFirstRmcDelayMs = 150;
inline constexpr std::int64_t kRmcPeriodMs = 1000;
inline constexpr std::int64_t kMaxQueueWaitMs = 1000;
inline constexpr int kRunningRates[] = {4800, 9600, 19200, 38400, 57600, 115200};

// Throws std::invalid_argument for a rate the receiver does not have.
void CheckOutputRate(int rate, bool running);

class ReceiverTraffic : public LineSource {
public:
  explicit ReceiverTraffic(const TrafficSettings& settings);

  Sentence Next() override;

  // AIS reports dropped so far because the output queue was full.
  long Dropped() const { return dropped_; }

private:
  PositionReport NextReport(std::int64_t tick);
  void AdvanceArrival();

  TrafficSettings settings_;
  std::mt19937 random_;
  std::exponential_distribution<double> gap_;
  std::vector<PositionReport> fleet_;
  bool baudSent_ = false;
  std::int64_t rmcSent_ = 0;
  std::int64_t lineFree_ = 0;
  std::int64_t rmcDue_ = 0;
  std::int64_t nextArrival_ = 0;
  double arrivalClock_ = 0;  // seconds, unrounded
  char channel_ = 'A';
  long dropped_ = 0;
};

}  // namespace sim
