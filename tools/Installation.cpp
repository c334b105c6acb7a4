#include "Installation.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <stdexcept>

#include "LineTime.h"
#include "Nmea.h"
#include "ReceiverSentences.h"
#include "ReceiverTraffic.h"

namespace sim {

namespace {

constexpr int kMinute = 10000;  // position unit per minute of arc
constexpr int kHomeLatitude = (53 * 60 + 32) * kMinute;
constexpr int kHomeLongitude = (9 * 60 + 58) * kMinute;
constexpr double kLongitudeScale = 0.595;  // cosine of the home latitude

// Real stations report less often (a moored ship and a ship's static data
// every 3 and 6 minutes, an aid every 3): shortened so that a minute's
// listening hears every station at least once.
constexpr std::int64_t kStaticPeriodMs = 60'000;
constexpr std::int64_t kClassBPositionPeriodMs = 30'000;
constexpr std::int64_t kBaseStationPeriodMs = 10'000;
constexpr std::int64_t kAidPeriodMs = 30'000;
constexpr std::int64_t kOwnShipPeriodMs = 1'000;

// Stops sending: its first seconds, long enough for a rate to be proven.
constexpr std::int64_t kSendsForMs = 12'000;
// Noise: the byte a floating ground puts before a line.
constexpr char kNoiseByte = '\xf8';

// Busy: ships are added until the schedule offers this share of the line.
constexpr double kBusyShare = 0.95;
// Bit errors: about one character in this many, at most one a line.
constexpr int kCharactersPerBitError = 300;

// The fleet about the receiver: ship i in sector i % 12 (30 degrees, the
// first centred on north), at the distance i / 12 picks: three near, two
// far, so that every sector has ships near and far once there are 60.
constexpr double kFleetDistancesNm[] = {1.5, 2.0, 2.5, 10.0, 16.0};
// The reach faults: a sector blocked beyond a short distance, and the
// reach of a lossy cable all round.
constexpr double kBlockedFromDegrees = 75.0;
constexpr double kBlockedToDegrees = 135.0;
constexpr double kBlockedBeyondNm = 3.0;
constexpr double kShortReachNm = 5.0;
// The wild position: one degree of latitude off, once, some seconds in, so
// that a check started with the simulator hears it and the report after.
constexpr int kWildOffset = 60 * kMinute;
constexpr std::int64_t kWildAfterMs = 15'000;

constexpr int kMids[] = {211, 244, 235, 219};
constexpr const char* kNameStarts[] = {"NORD", "ELBE", "HANSA", "BALTIC", "WESER", "KIEL", "SUND", "JADE"};
constexpr const char* kNameEnds[] = {"STAR", "TRADER", "EXPRESS", "SPIRIT", "PIONEER", "FORTUNA", "CARRIER", "WIND"};
constexpr const char* kYachtNames[] = {"SEESCHWALBE", "MOEWE", "ALBATROS", "KORMORAN", "FREYA", "LUV", "ODIN", "BRISE"};
constexpr const char* kDestinations[] = {"HAMBURG", "BREMERHAVEN", "ROTTERDAM", "KIEL", "CUXHAVEN", "ANTWERP"};
constexpr const char* kAidNames[] = {"ELBE 1", "REEDE NORD", "KUGELBAKE", "LT MEDEM", "OSTE", "STADE"};

template <typename T, std::size_t N>
const T& Pick(std::mt19937& random, const T (&items)[N]) {
  return items[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

int Uniform(std::mt19937& random, int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

std::string CallSign(std::mt19937& random, int mid) {
  // German, British, Norwegian or Danish prefixes, then letters and digits.
  std::string sign = mid == 211 ? "DC" : mid == 235 ? "MZ" : mid == 244 ? "PD" : "OX";
  for (int i = 0; i < 4; ++i) sign += static_cast<char>(i < 2 ? 'A' + Uniform(random, 0, 25) : '0' + Uniform(random, 0, 9));
  return sign;
}

void Move(PositionReport& p, std::int64_t ticks) {
  const double miles = p.speedTenths / 10.0 * static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond) / 3600;
  const double course = p.courseTenths / 10.0 * std::numbers::pi / 180;
  p.latitude += static_cast<int>(std::lround(miles * std::cos(course) * kMinute));
  p.longitude += static_cast<int>(std::lround(miles * std::sin(course) / kLongitudeScale * kMinute));
}

// The line with its field index (0: the address) replaced by value, its
// checksum made anew.
std::string WithField(const std::string& text, std::size_t index, std::string_view value) {
  const std::size_t star = text.find('*');
  std::string body = text.substr(1, star - 1);
  std::size_t from = 0;
  for (std::size_t i = 0; i < index; ++i) from = body.find(',', from) + 1;
  const std::size_t to = body.find(',', from);
  body.replace(from, to == std::string::npos ? std::string::npos : to - from, value);
  return NmeaLine(text[0], body);
}

}  // namespace

std::optional<Fault> FaultNamed(std::string_view name) {
  for (const auto& f : kFaultNames)
    if (name == f.name) return f.fault;
  return std::nullopt;
}

const char* NameOf(Fault fault) {
  for (const auto& f : kFaultNames)
    if (fault == f.fault) return f.name;
  return "?";
}

bool InstallationSettings::Has(Fault fault) const {
  return std::find(faults.begin(), faults.end(), fault) != faults.end();
}

void CheckInstallation(const InstallationSettings& settings) {
  if (settings.ships < 0 || settings.ships > kMostShips)
    throw std::invalid_argument("an installation has 0 to " + std::to_string(kMostShips) + " ships");
  for (const Fault quiet : {Fault::deadAntenna, Fault::noShips})
    if (settings.Has(Fault::busy) && settings.Has(quiet))
      throw std::invalid_argument(std::string("faults busy and ") + NameOf(quiet) + " exclude each other");
}

InstallationTraffic::InstallationTraffic(const InstallationSettings& settings, int rate, std::uint32_t seed)
    : settings_(settings), rate_(rate), random_(seed) {
  CheckOutputRate(rate, true);
  CheckInstallation(settings);
  for (const Line& line : GpsLines(0)) offered_ += static_cast<double>(line.text.size());
  if (settings.ownShip || settings.Has(Fault::gpsInVdo)) {
    ownShip_ = PositionReport{1, kOwnShipMmsi, 0, 60, kHomeLongitude, kHomeLatitude, 450, 45, 0};
    Schedule(Report::ownShip, 0, kOwnShipPeriodMs, false);
  }
  if (settings.Has(Fault::deadAntenna)) return;
  AddFixedStations();
  if (settings.Has(Fault::noShips)) return;
  if (settings.Has(Fault::busy)) {
    const double full = kBusyShare * rate / 10;
    while (offered_ < full && Ships() < kMostShips) AddShip();
  } else {
    while (Ships() < settings.ships) AddShip();
  }
}

void InstallationTraffic::AddFixedStations() {
  FixedStation base;
  base.mmsi = 2110000 + static_cast<std::uint32_t>(Uniform(random_, 1000, 9999));  // 00211xxxx
  base.latitude = kHomeLatitude + 3 * kMinute;
  base.longitude = kHomeLongitude - 5 * kMinute;
  fixed_.push_back(base);
  Schedule(Report::baseStation, 0, kBaseStationPeriodMs);
  for (int i = 0; i < 3; ++i) {
    FixedStation aid;
    aid.mmsi = 992110000 + static_cast<std::uint32_t>(1000 + 100 * i + Uniform(random_, 0, 99));  // 99211xxxx
    aid.aidType = Pick(random_, {14, 20, 24});  // cardinal north, port hand, starboard hand
    aid.name = kAidNames[static_cast<std::size_t>(Uniform(random_, 0, 1) * 3 + i)];
    aid.latitude = kHomeLatitude + Uniform(random_, -8, 8) * kMinute;
    aid.longitude = kHomeLongitude + Uniform(random_, -8, 8) * kMinute;
    fixed_.push_back(aid);
    Schedule(Report::aid, fixed_.size() - 1, kAidPeriodMs);
  }
}

void InstallationTraffic::AddShip() {
  const int i = Ships();
  const bool classB = i % 4 == 3;
  const int mid = Pick(random_, kMids);
  Ship ship;
  PositionReport& p = ship.position;
  // Serials apart by index, so that no two ships share a number.
  p.mmsi = static_cast<std::uint32_t>(mid * 1000000 + 100000 + i * 179 + Uniform(random_, 0, 178));
  p.type = i % 12 == 1 ? 3 : i % 12 == 6 ? 2 : 1;
  const double bearing = (i % 12) * 30.0 + Uniform(random_, -10, 10);
  const double distance = kFleetDistancesNm[static_cast<std::size_t>(i / 12) % std::size(kFleetDistancesNm)];
  const double radians = bearing * std::numbers::pi / 180;
  p.latitude = kHomeLatitude + static_cast<int>(std::lround(distance * std::cos(radians) * kMinute));
  p.longitude = kHomeLongitude + static_cast<int>(std::lround(distance * std::sin(radians) / kLongitudeScale * kMinute));
  const bool moored = Uniform(random_, 0, 2) == 0;
  p.speedTenths = moored ? 0 : classB ? Uniform(random_, 30, 80) : Uniform(random_, 50, 220);
  p.navStatus = moored ? 5 : 0;
  p.courseTenths = Uniform(random_, 0, 3599);
  p.heading = p.courseTenths / 10;
  ShipStatic& info = ship.info;
  info.mmsi = p.mmsi;
  info.callSign = CallSign(random_, mid);
  if (classB) {
    info.name = std::string(Pick(random_, kYachtNames));
    info.shipType = Pick(random_, {36, 37});  // sailing, pleasure craft
    info.toBow = Uniform(random_, 4, 10);
    info.toStern = Uniform(random_, 2, 5);
    info.toPort = info.toStarboard = 2;
  } else {
    info.imo = static_cast<std::uint32_t>(Uniform(random_, 9100000, 9899999));
    info.name = std::string(Pick(random_, kNameStarts)) + ' ' + Pick(random_, kNameEnds);
    info.shipType = Pick(random_, {70, 80, 60, 52});  // cargo, tanker, passenger, tug
    info.toBow = Uniform(random_, 20, 200);
    info.toStern = Uniform(random_, 10, 40);
    info.toPort = Uniform(random_, 4, 16);
    info.toStarboard = Uniform(random_, 4, 16);
    info.draughtTenths = Uniform(random_, 30, 140);
    info.destination = Pick(random_, kDestinations);
  }
  ships_.push_back(ship);
  const std::size_t index = ships_.size() - 1;
  if (classB) {
    Schedule(Report::classBPosition, index, kClassBPositionPeriodMs);
    Schedule(Report::classBStatic, index, kStaticPeriodMs);
  } else {
    // Faster ships report more often, as class A ships do.
    Schedule(Report::classAPosition, index, moored ? 10'000 : p.speedTenths <= 140 ? 6'000 : 3'000);
    Schedule(Report::classAStatic, index, kStaticPeriodMs);
  }
}

void InstallationTraffic::Schedule(Report report, std::size_t station, std::int64_t periodMs, bool atRandom) {
  const std::int64_t period = MillisecondsToTicks(periodMs);
  const char channel = !atRandom || Uniform(random_, 0, 1) == 0 ? 'A' : 'B';
  transmissions_.push_back({report, station, period, channel});
  const std::int64_t due = atRandom ? std::uniform_int_distribution<std::int64_t>(0, period - 1)(random_) : period / 2;
  queue_.push({due, transmissions_.size() - 1});
  std::size_t bytes = 0;
  for (const Line& line : Lines(transmissions_.back(), 0, 0)) bytes += line.text.size();
  offered_ += static_cast<double>(bytes) * 1000 / static_cast<double>(periodMs);
}

std::vector<InstallationTraffic::Line> InstallationTraffic::GpsLines(std::int64_t second) const {
  if (settings_.Has(Fault::noGps)) return {};
  if (settings_.Has(Fault::gpsInVdo)) return {};
  if (settings_.Has(Fault::otherGpsSentences)) {
    std::vector<Line> lines;
    for (std::string& text : FixGnssLines(second)) lines.push_back({LineKind::none, 0, std::move(text)});
    return lines;
  }
  if (settings_.Has(Fault::noGpsFix))
    return {{LineKind::rmc, 0, NoFixRmcLine(second)}, {LineKind::gga, 0, NoFixGgaLine(second)}};
  return {{LineKind::rmc, 0, FixRmcLine(second)}, {LineKind::gga, 0, FixGgaLine(second)}};
}

std::vector<InstallationTraffic::Line> InstallationTraffic::Lines(const Transmission& t, std::int64_t second,
                                                                  int sequenceId) const {
  const char other = t.channel == 'A' ? 'B' : 'A';
  std::vector<std::pair<AisBits, char>> messages;
  auto position = [&](const PositionReport& p) {
    PositionReport now = p;
    now.second = static_cast<int>(second % 60);
    return now;
  };
  const std::string_view address = t.report == Report::ownShip ? "AIVDO" : "AIVDM";
  switch (t.report) {
    case Report::classAPosition:
      messages.emplace_back(ClassAPositionBits(position(ships_[t.station].position)), t.channel);
      break;
    case Report::classAStatic:
      messages.emplace_back(StaticAndVoyageBits(ships_[t.station].info), t.channel);
      break;
    case Report::classBPosition:
      messages.emplace_back(ClassBPositionBits(position(ships_[t.station].position)), t.channel);
      break;
    case Report::classBStatic:
      messages.emplace_back(ClassBStaticBits(ships_[t.station].info, 0), t.channel);
      messages.emplace_back(ClassBStaticBits(ships_[t.station].info, 1), other);
      break;
    case Report::baseStation:
      messages.emplace_back(BaseStationBits(fixed_[t.station], SecondOfDay(second)), t.channel);
      break;
    case Report::aid:
      messages.emplace_back(AidToNavigationBits(fixed_[t.station], static_cast<int>(second % 60)), t.channel);
      break;
    case Report::ownShip:
      messages.emplace_back(ClassAPositionBits(position(ownShip_)), t.channel);
      break;
  }
  std::vector<Line> lines;
  for (const auto& [bits, channel] : messages)
    for (std::string& text : AisLines(address, bits, channel, sequenceId))
      lines.push_back({LineKind::ais, channel, std::move(text)});
  return lines;
}

bool InstallationTraffic::Heard(const PositionReport& p) const {
  const double north = static_cast<double>(p.latitude - kHomeLatitude) / kMinute;
  const double east = static_cast<double>(p.longitude - kHomeLongitude) / kMinute * kLongitudeScale;
  const double distance = std::hypot(north, east);
  const double bearing = std::fmod(std::atan2(east, north) * 180 / std::numbers::pi + 360, 360);
  if (settings_.Has(Fault::shortReach) && distance > kShortReachNm) return false;
  return !(settings_.Has(Fault::blockedSector) && distance > kBlockedBeyondNm && bearing >= kBlockedFromDegrees &&
           bearing <= kBlockedToDegrees);
}

void InstallationTraffic::Send(Transmission& t, std::int64_t due) {
  const bool fromShip = t.report == Report::classAPosition || t.report == Report::classBPosition ||
                        t.report == Report::classAStatic || t.report == Report::classBStatic;
  if (t.report == Report::classAPosition || t.report == Report::classBPosition)
    Move(ships_[t.station].position, t.period);
  if (t.report == Report::ownShip) Move(ownShip_, t.period);
  const bool multiPart = t.report == Report::classAStatic;
  // One class A position report, once, from a place it is not.
  const bool wild = settings_.Has(Fault::wildPosition) && !wildSent_ && t.report == Report::classAPosition &&
                    due >= MillisecondsToTicks(kWildAfterMs);
  if (wild) ships_[t.station].position.latitude += kWildOffset;
  pending_ = Lines(t, due / kTicksPerSecond, sequenceId_);
  if (wild) {
    ships_[t.station].position.latitude -= kWildOffset;
    wildSent_ = true;
  }
  if (fromShip && !Heard(ships_[t.station].position)) pending_.clear();
  if (multiPart) sequenceId_ = (sequenceId_ + 1) % 10;
  t.channel = t.channel == 'A' ? 'B' : 'A';
  // Own-ship reports come from the ship's own transponder, not over the air.
  if (settings_.Has(Fault::oneChannelDeaf) && t.report != Report::ownShip)
    std::erase_if(pending_, [](const Line& line) { return line.channel == 'B'; });
  if (multiPart && !pending_.empty() && settings_.Has(Fault::lostBytes)) LoseBytes(pending_);
}

void InstallationTraffic::Garble(std::vector<Line>& lines) {
  std::vector<Line> sent;
  for (Line& line : lines) {
    if (line.kind == LineKind::ais && line.channel && settings_.Has(Fault::longRange))
      line.text = WithField(line.text, 4, line.channel == 'A' ? "C" : "D");
    if (line.kind == LineKind::ais && settings_.Has(Fault::unreadableAis)) line.text = WithField(line.text, 6, "");
    if (settings_.Has(Fault::noise) && linesSent_++ % 2 == 1) line.text.insert(line.text.begin(), kNoiseByte);
    if (settings_.Has(Fault::twice)) sent.push_back(line);
    sent.push_back(std::move(line));
  }
  lines = std::move(sent);
}

void InstallationTraffic::LoseBytes(std::vector<Line>& lines) {
  // Every other two-part message, its second part lost whole, then its tail.
  ++multiPart_;
  if (multiPart_ % 2 == 0) return;
  if (multiPart_ % 4 == 1) {
    lines.pop_back();
    return;
  }
  std::string& last = lines.back().text;
  last = last.substr(0, last.size() / 2) + "\r\n";
}

void InstallationTraffic::FlipBits(std::string& text) {
  // One bit of one character between the lead and the '*': a line that
  // fails its checksum, whatever character it hits.
  const std::size_t star = text.find('*');
  if (star == std::string::npos || star < 2) return;
  const std::size_t body = star - 1;
  if (Uniform(random_, 1, kCharactersPerBitError) > static_cast<int>(body)) return;
  text[1 + std::uniform_int_distribution<std::size_t>(0, body - 1)(random_)] ^= 1;
}

Sentence InstallationTraffic::Next() {
  for (;;) {
    if (nextPending_ < pending_.size()) {
      Line& line = pending_[nextPending_++];
      if (settings_.Has(Fault::bitErrors)) FlipBits(line.text);
      Sentence s{lineFree_, BitTicks(rate_), line.kind, std::move(line.text)};
      lineFree_ += SendTicks(s.text, rate_);
      // Stopped: the next line would come only in a year.
      if (settings_.Has(Fault::stopsSending) && s.start >= MillisecondsToTicks(kSendsForMs))
        s.start += 365 * 24 * 3600 * kTicksPerSecond;
      return s;
    }
    pending_.clear();
    nextPending_ = 0;
    // The GPS goes first when it is due, ahead of the messages waiting.
    if (queue_.empty() || gpsDue_ <= std::max(lineFree_, queue_.top().first)) {
      lineFree_ = std::max(lineFree_, gpsDue_);
      pending_ = GpsLines(gpsDue_ / kTicksPerSecond);
      Garble(pending_);
      gpsDue_ += kTicksPerSecond;
      continue;
    }
    const auto [due, index] = queue_.top();
    queue_.pop();
    Transmission& t = transmissions_[index];
    queue_.push({due + t.period, index});
    // A message that waited a second is dropped whole, as a receiver with
    // a full output queue does.
    if (lineFree_ - due > MillisecondsToTicks(kMaxQueueWaitMs)) continue;
    lineFree_ = std::max(lineFree_, due);
    Send(t, due);
    Garble(pending_);
  }
}

}  // namespace sim
