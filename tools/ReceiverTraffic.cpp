/*
 * Produces the receiver's lines one per call of Next, each with the tick at which it starts. Next
 * merges two schedules onto one wire: rmcDue_ for the RMC reports and nextArrival_ for the AIS
 * reports, with lineFree_ holding the end of the line before. The constructor, AdvanceArrival and
 * NextReport all draw from random_, so adding or reordering a draw changes everything a given seed
 * produces afterwards.
 */
#include "ReceiverTraffic.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "LineTime.h"

namespace sim {

namespace {

constexpr int kFleetSize = 120;
constexpr int kMinute = 10000;  // position unit per minute of arc
// Whole minutes times the unit: 53 * 60 + 32 = 3212 minutes, so 32120000.
constexpr int kHomeLatitude = (53 * 60 + 32) * kMinute;
constexpr int kHomeLongitude = (9 * 60 + 58) * kMinute;

}  // namespace

// A character takes ten bit times: start, eight data bits, stop. 48 characters at 4800 baud take
// 480 bit times, a tenth of a second. Multiplying first keeps the rounding below one tick.
std::int64_t SendTicks(const std::string& text, int rate) {
  return static_cast<std::int64_t>(text.size()) * 10 * kTicksPerSecond / rate;
}

void CheckOutputRate(int rate, bool running) {
  const bool known = running ? std::find(std::begin(kRunningRates), std::end(kRunningRates), rate) !=
                                   std::end(kRunningRates)
                             : rate == 4800 || rate == 38400;
  if (!known) throw std::invalid_argument("output rate " + std::to_string(rate) + " not supported");
}

// The exponential distribution needs a positive rate. For zero or less 1.0 takes its place and is
// never drawn from, because AdvanceArrival returns first.
ReceiverTraffic::ReceiverTraffic(const TrafficSettings& settings)
    : settings_(settings), random_(settings.seed), gap_(settings.aisPerSecond > 0 ? settings.aisPerSecond : 1.0) {
  CheckOutputRate(settings.outputRate, settings.running);
  std::uniform_int_distribution<int> mmsi(211000000, 211999999);
  std::uniform_int_distribution<int> offset(-12 * kMinute, 12 * kMinute);
  std::uniform_int_distribution<int> speed(0, 180);
  std::uniform_int_distribution<int> course(0, 3599);
  for (int i = 0; i < kFleetSize; ++i) {
    PositionReport v;
    v.mmsi = static_cast<std::uint32_t>(mmsi(random_));
    v.latitude = kHomeLatitude + offset(random_);
    v.longitude = kHomeLongitude + offset(random_);
    v.speedTenths = speed(random_);
    // In AIS, status 5 is moored and 0 is under way using engine.
    v.navStatus = v.speedTenths == 0 ? 5 : 0;
    v.courseTenths = course(random_);
    v.heading = v.courseTenths / 10;
    fleet_.push_back(v);
  }
}

void ReceiverTraffic::AdvanceArrival() {
  if (settings_.aisPerSecond <= 0) {
    // Later than any RMC report, so Next picks only those.
    nextArrival_ = std::numeric_limits<std::int64_t>::max();
    return;
  }
  // Gaps add up in unrounded seconds, so cutting each arrival to a whole tick does not accumulate.
  arrivalClock_ += gap_(random_);
  nextArrival_ = static_cast<std::int64_t>(arrivalClock_ * static_cast<double>(kTicksPerSecond));
}

PositionReport ReceiverTraffic::NextReport(std::int64_t tick) {
  std::uniform_int_distribution<std::size_t> pick(0, fleet_.size() - 1);
  std::uniform_int_distribution<int> drift(-3, 3);
  // A reference, so the drift stays in fleet_ and a ship's next report continues from there.
  PositionReport& v = fleet_[pick(random_)];
  if (v.speedTenths > 0) {
    v.latitude += drift(random_) * 10;
    v.longitude += drift(random_) * 10;
  }
  v.second = static_cast<int>((tick / kTicksPerSecond) % 60);
  return v;
}

Sentence ReceiverTraffic::Next() {
  if (!baudSent_) {
    baudSent_ = true;
    Sentence baud{0, BitTicks(kReadRate), LineKind::baud, BaudLine(settings_.outputRate)};
    // A receiver on long since has sent its baud line long ago.
    lineFree_ = settings_.running ? 0 : SendTicks(baud.text, kReadRate);
    rmcDue_ = lineFree_ + MillisecondsToTicks(kFirstRmcDelayMs);
    arrivalClock_ = static_cast<double>(rmcDue_) / static_cast<double>(kTicksPerSecond);
    AdvanceArrival();
    // A running receiver falls through and returns its first RMC line from this same call.
    if (!settings_.running) return baud;
  }
  const int bitTicks = BitTicks(settings_.outputRate);
  for (;;) {
    // With the wire free at 1.20 s, RMC due at 1.15 s and a report heard at 1.10 s, start is 1.20
    // s and the RMC line goes first.
    const std::int64_t start = std::max(lineFree_, std::min(rmcDue_, nextArrival_));
    Sentence s{start, bitTicks, LineKind::rmc, {}};
    if (rmcDue_ <= start) {
      s.text = settings_.running ? FixRmcLine(rmcSent_++) : RmcLine();
      // Counted from the due time, not from start, so a late line does not shift the later ones.
      rmcDue_ += MillisecondsToTicks(kRmcPeriodMs);
    } else {
      const std::int64_t arrival = nextArrival_;
      // Drawn before the age check, so that dropping a report still moves the loop on. A dropped
      // report leaves lineFree_, the fleet and the channel as they were.
      AdvanceArrival();
      if (start - arrival > MillisecondsToTicks(kMaxQueueWaitMs)) {
        ++dropped_;
        continue;
      }
      s.kind = LineKind::ais;
      s.text = AivdmLine(NextReport(start), channel_);
      channel_ = channel_ == 'A' ? 'B' : 'A';
    }
    lineFree_ = start + SendTicks(s.text, settings_.outputRate);
    return s;
  }
}

}  // namespace sim
