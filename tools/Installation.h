#pragma once
// A receiver on long since in a believable place: a fleet of class A and
// class B ships, a base station and aids to navigation heard on channels A
// and B, the GPS once a second, and optionally its own ship's reports; or
// the same installation with a fault. Played out as lines on the wire at
// the receiver's output rate, first come first served, lines back to back;
// a message that has waited more than a second for the busy line is
// dropped whole.
#include <cstdint>
#include <functional>
#include <optional>
#include <queue>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "AisMessages.h"
#include "LineSource.h"

namespace sim {

enum class Fault {
  deadAntenna,     // no AIS at all; the GPS is fine
  noShips,         // the base station and the aids to navigation only
  noGpsFix,        // RMC status V, GGA quality 0
  bitErrors,       // a share of characters with a bit flipped: bad checksums
  oneChannelDeaf,  // only what comes on channel A
  lostBytes,       // every other two-part message loses its second part or its tail
  busy,            // as many ships as nearly fill the line at its rate
  blockedSector,   // towards 075-135 degrees nothing beyond 3 nm is heard
  shortReach,      // nothing beyond 5 nm is heard, all round: a cable's loss
  wildPosition,    // one ship sends one position 60 nm off, once, 15 s in
  noGps,           // no GPS sentence at all
  stopsSending,    // not a byte after its first 12 s (its supply lost, a cable pulled)
  unreadableAis,   // AIS sentences without their fill-bits field, checksums good
  noise,           // a byte of noise before every other line (a floating ground)
  longRange,       // AIS on channels C and D, as some receivers mark long range
  twice,           // every line twice (two inputs of a multiplexer fed by it)
  gpsInVdo,        // no GPS sentence: its own position only in !AIVDO
  otherGpsSentences,  // GNS, GLL and GSA with a fix, no RMC or GGA
};

struct FaultName {
  Fault fault;
  const char* name;
};

inline constexpr FaultName kFaultNames[] = {
    {Fault::deadAntenna, "dead-antenna"}, {Fault::noShips, "no-ships"},
    {Fault::noGpsFix, "no-gps-fix"},      {Fault::bitErrors, "bit-errors"},
    {Fault::oneChannelDeaf, "one-channel-deaf"}, {Fault::lostBytes, "lost-bytes"},
    {Fault::busy, "busy"},
    {Fault::blockedSector, "blocked-sector"}, {Fault::shortReach, "short-reach"},
    {Fault::wildPosition, "wild-position"},   {Fault::noGps, "no-gps"},
    {Fault::stopsSending, "stops-sending"}, {Fault::unreadableAis, "unreadable-ais"},
    {Fault::noise, "noise"},              {Fault::longRange, "long-range"},
    {Fault::twice, "twice"},              {Fault::gpsInVdo, "gps-in-vdo"},
    {Fault::otherGpsSentences, "gns-gll-gsa"},
};

std::optional<Fault> FaultNamed(std::string_view name);
const char* NameOf(Fault fault);

inline constexpr int kDefaultShips = 10;
inline constexpr int kMostShips = 5000;
// Below the fleet's serials (100000 and up), so no ship shares it.
inline constexpr std::uint32_t kOwnShipMmsi = 211045780;

struct InstallationSettings {
  int ships = kDefaultShips;  // one in four is a class B ship; busy picks its own
  std::vector<Fault> faults;
  bool ownShip = false;       // also !AIVDO reports of its own ship, once a second

  bool Has(Fault fault) const;
};

// Throws std::invalid_argument for faults that exclude each other.
void CheckInstallation(const InstallationSettings& settings);

class InstallationTraffic : public LineSource {
public:
  // rate: any of kRunningRates.
  InstallationTraffic(const InstallationSettings& settings, int rate, std::uint32_t seed);

  Sentence Next() override;

  int Ships() const { return static_cast<int>(ships_.size()); }

private:
  enum class Report { classAPosition, classAStatic, classBPosition, classBStatic, baseStation, aid, ownShip };

  struct Ship {
    PositionReport position;
    ShipStatic info;
  };

  struct Transmission {
    Report report;
    std::size_t station;      // into ships_ or fixed_
    std::int64_t period;      // ticks
    char channel = 'A';       // of its next message
  };

  struct Line {
    LineKind kind;
    char channel;             // 0 for the GPS
    std::string text;
  };

  void AddShip();
  void AddFixedStations();
  // First due at random within its period, on a channel at random; or,
  // for the own ship, half a period in on channel A, so that the fleet is
  // the same with and without it.
  void Schedule(Report report, std::size_t station, std::int64_t periodMs, bool atRandom = true);
  std::vector<Line> GpsLines(std::int64_t second) const;
  // A message's lines as the receiver heard it, without faults.
  std::vector<Line> Lines(const Transmission& t, std::int64_t second, int sequenceId) const;
  void Send(Transmission& t, std::int64_t due);
  // Whether the antenna hears a ship where it is now, with the reach
  // faults.
  bool Heard(const PositionReport& p) const;
  void LoseBytes(std::vector<Line>& lines);
  void FlipBits(std::string& text);
  // The faults that change each line as it goes on the wire, or send it twice.
  void Garble(std::vector<Line>& lines);

  InstallationSettings settings_;
  int rate_;
  std::mt19937 random_;
  std::vector<Ship> ships_;
  std::vector<FixedStation> fixed_;
  PositionReport ownShip_;
  std::vector<Transmission> transmissions_;
  double offered_ = 0;          // bytes a second the schedule offers the line
  using Due = std::pair<std::int64_t, std::size_t>;  // tick, transmission
  std::priority_queue<Due, std::vector<Due>, std::greater<>> queue_;
  std::int64_t gpsDue_ = 0;     // ticks
  std::vector<Line> pending_;   // the rest of the message being sent
  std::size_t nextPending_ = 0;
  std::int64_t lineFree_ = 0;
  int sequenceId_ = 0;
  long multiPart_ = 0;
  bool wildSent_ = false;
  long linesSent_ = 0;
};

}  // namespace sim
