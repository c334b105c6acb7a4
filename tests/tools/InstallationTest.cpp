// An installation's traffic, listened to for simulated minutes as a health
// check would: what a sound one sounds like, and what each fault changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AisDecode.h"
#include "Installation.h"
#include "LineTime.h"
#include "app/sentences/Sentence.h"

namespace sim {
namespace {

using decode::Field;
using decode::ReadAisLine;
using decode::Unarmour;

// Simulated installation traffic is played through one listener and judged by tallies of what was
// heard. Listen pulls sentences in time order, checks line timing and framing, counts GPS lines,
// and joins two-part AIS messages before handing each whole payload to TakeMessage. That step
// checks the message's length and files its station number. The tests then compare the tallies
// with what the settings call for, first for a sound installation and then for one fault at a
// time. The seed is fixed, so two runs with different settings can be compared station by station.
struct Heard {
  int seconds = 0;
  std::map<int, int> types;  // whole messages
  std::set<std::string> channels;
  std::set<std::int64_t> mmsis;
  std::set<std::int64_t> ownMmsis;  // !AIVDO
  std::set<std::int64_t> staticsInFirstMinute;
  std::set<std::int64_t> classAShips;
  // These count lines, so a two-part message adds two. A line that fails the sentence reader goes
  // to bad alone and never to vdm or vdo.
  int vdm = 0, vdo = 0, bad = 0;
  int rmcFix = 0, rmcNoFix = 0, ggaFix = 0, ggaNoFix = 0;
  // Two-part messages only: complete when the second part directly follows its first, incomplete
  // when another line comes instead.
  int complete = 0, incomplete = 0;
  std::vector<int> sequenceIds;
  // This and sizesRight start true and are only ever cleared, so one offence anywhere in the
  // window shows at the end.
  bool backToBack = true;
  bool sizesRight = true;
  double fullness = 0;  // share of the line's time used

  // Counts distinct stations, however often each was heard, because mmsis is a set. The range is
  // half open: with kShips, 200000000 counts and 800000000 does not.
  int Count(std::int64_t low, std::int64_t high) const {
    int n = 0;
    for (const auto m : mmsis) n += m >= low && m < high ? 1 : 0;
    return n;
  }
};

// Empty fields are kept so that positions stay fixed: "$X,,A*00" gives "$X", "" and "A". The
// checksum is cut off first, and a line without '*' is split whole. There is at least one field
// even for an empty line, so fields[0] can be read without a check.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (const char c : line.substr(0, line.find('*'))) {
    if (c == ',')
      fields.emplace_back();
    else
      fields.back() += c;
  }
  return fields;
}

void TakeMessage(Heard& heard, const std::string& address, const std::string& payload, int fillBits,
                 std::int64_t tick) {
  const auto bits = Unarmour(payload);
  // Type, MMSI and the two part-number bits of type 24 end at bit 38 + 2 = 40, so nothing shorter
  // can be read below.
  if (bits.size() < 40) {
    heard.sizesRight = false;
    return;
  }
  const int type = static_cast<int>(Field(bits, 0, 6));
  const std::int64_t mmsi = Field(bits, 8, 30);
  static const std::map<int, std::size_t> kSizes = {{1, 168}, {2, 168}, {3, 168}, {4, 168},
                                                    {5, 424}, {18, 168}, {21, 272}};
  // Type 24 comes in two lengths, told apart by its part number. A type outside the table gets
  // size 0, which no message reaching this line matches, so an unexpected type also clears
  // sizesRight.
  const std::size_t size = type == 24 ? (Field(bits, 38, 2) == 0 ? 160 : 168) : kSizes.count(type) ? kSizes.at(type) : 0;
  // Armour carries six bits a character, so fill bits come off before comparing: a type 5 message
  // takes 71 characters, 426 bits, less 2 fill bits is 424.
  if (bits.size() - static_cast<std::size_t>(fillBits) != size) heard.sizesRight = false;
  // Own-ship reports have their length checked but stay out of mmsis and types.
  // StationsKeepTheirNumbers relies on this when it expects the same set with and without the own
  // ship.
  if (address == "!AIVDO") {
    heard.ownMmsis.insert(mmsi);
    return;
  }
  ++heard.types[type];
  heard.mmsis.insert(mmsi);
  if (type <= 3) heard.classAShips.insert(mmsi);
  // For a two-part message the tick is the start of its second part, so a message counts here only
  // if that part began within the first minute.
  if (type == 5 && tick < 60 * kTicksPerSecond) heard.staticsInFirstMinute.insert(mmsi);
}

// Plays the traffic from a fixed seed until a sentence starts at or after the window's end. A
// first part still waiting at that moment counts as neither complete nor incomplete.
Heard Listen(const InstallationSettings& settings, int rate, int seconds) {
  InstallationTraffic traffic(settings, rate, 1);
  Heard heard;
  heard.seconds = seconds;
  const std::int64_t window = seconds * kTicksPerSecond;
  std::int64_t end = 0;
  std::int64_t busy = 0;  // ticks of the window with a line on the wire
  std::optional<decode::AisLine> firstPart;
  for (;;) {
    const Sentence s = traffic.Next();
    if (s.start >= window) break;
    // A line may start exactly when the one before it ends, but not sooner, since one wire carries
    // one line at a time.
    if (s.start < end) heard.backToBack = false;
    end = s.start + SendTicks(s.text, rate);
    // The last line may run past the window, so only its share inside is counted. Without this,
    // fullness could exceed 1 on a full line.
    busy += std::min(end, window) - s.start;
    const std::string line = s.text.substr(0, s.text.find("\r\n"));
    const bool good = sentences::ReadLine(line).kind == sentences::TLineKind::kSentence;
    const auto ais = ReadAisLine(s.text);
    // Sequence ids are reused after ten messages, so the id alone is not enough: the part must
    // also be number 2, on the same channel, and directly after its first.
    const bool secondPart = ais && firstPart && ais->count == 2 && ais->number == 2 &&
                            ais->sequenceId == firstPart->sequenceId && ais->channel == firstPart->channel;
    // Judged before the line is sorted, so a bad line or a GPS line between the parts breaks the
    // message too.
    if (firstPart && !secondPart) ++heard.incomplete;
    if (!good) {
      ++heard.bad;
      firstPart.reset();
      continue;
    }
    const auto fields = Fields(line);
    // Field 2 of RMC is the status, where A means a valid fix, and field 6 of GGA is the fix
    // quality. Anything but "1" there counts as no fix.
    if (fields[0] == "$GPRMC") ++(fields[2] == "A" ? heard.rmcFix : heard.rmcNoFix);
    if (fields[0] == "$GPGGA") ++(fields[6] == "1" ? heard.ggaFix : heard.ggaNoFix);
    if (!ais) {
      firstPart.reset();
      continue;
    }
    ++(ais->address == "!AIVDO" ? heard.vdo : heard.vdm);
    heard.channels.insert(ais->channel);
    if (secondPart) {
      ++heard.complete;
      heard.sequenceIds.push_back(std::stoi(ais->sequenceId));
      // The payloads are joined before decoding because fields may straddle the cut. Only the last
      // part's fill bits matter for the joined length.
      TakeMessage(heard, ais->address, firstPart->payload + ais->payload, ais->fillBits, s.start);
      firstPart.reset();
    } else if (ais->count == 2 && ais->number == 1) {
      firstPart = ais;
    } else {
      firstPart.reset();
      // A second part whose first was bad or missing lands here and is passed over, as its payload
      // alone has no type or MMSI at the front.
      if (ais->count == 1) TakeMessage(heard, ais->address, ais->payload, ais->fillBits, s.start);
    }
  }
  heard.fullness = static_cast<double>(busy) / static_cast<double>(window);
  return heard;
}

// MMSI ranges: ships, base stations (00MIDxxxx), aids to navigation (99MIDxxxx).
constexpr std::int64_t kShips[] = {200000000, 800000000};
// Read as a number, the two leading zeros vanish: 002111234 becomes 2111234.
constexpr std::int64_t kBaseStations[] = {2000000, 8000000};
constexpr std::int64_t kAids[] = {992000000, 998000000};

TEST(Installation, SoundsLikeARiver) {
  const int seconds = 120;
  const Heard h = Listen(InstallationSettings{}, 4800, seconds);
  EXPECT_EQ(h.bad, 0);
  EXPECT_EQ(h.incomplete, 0);
  EXPECT_TRUE(h.sizesRight);
  EXPECT_TRUE(h.backToBack);
  EXPECT_LT(h.fullness, 0.9);
  for (const int type : {1, 2, 3, 4, 5, 18, 21, 24}) EXPECT_GT(h.types.count(type), 0u) << "type " << type;
  EXPECT_EQ(h.channels, (std::set<std::string>{"A", "B"}));
  EXPECT_EQ(h.rmcFix, seconds);
  EXPECT_EQ(h.ggaFix, seconds);
  EXPECT_EQ(h.Count(kShips[0], kShips[1]), kDefaultShips);
  EXPECT_EQ(h.Count(kBaseStations[0], kBaseStations[1]), 1);
  EXPECT_EQ(h.Count(kAids[0], kAids[1]), 3);
  EXPECT_EQ(h.vdo, 0);
  // A minute hears every class A ship's static data.
  EXPECT_EQ(h.staticsInFirstMinute, h.classAShips);
  // Stops the test here if few messages came, as the loop below would pass on an empty list.
  ASSERT_GT(h.sequenceIds.size(), 10u);
  for (std::size_t i = 1; i < h.sequenceIds.size(); ++i)
    EXPECT_EQ(h.sequenceIds[i], (h.sequenceIds[i - 1] + 1) % 10) << "message " << i;
}

// The same seed, the same stations by the same numbers, whatever is
// added: the own ship, a fault, more ships.
TEST(Installation, StationsKeepTheirNumbers) {
  // Each run lasts the same time at the same rate, so only the settings differ between the sets
  // compared.
  const std::set<std::int64_t> river = Listen(InstallationSettings{}, 38400, 60).mmsis;
  InstallationSettings withOwnShip;
  withOwnShip.ownShip = true;
  InstallationSettings noFix;
  noFix.faults = {Fault::noGpsFix};
  EXPECT_EQ(Listen(withOwnShip, 38400, 60).mmsis, river);
  EXPECT_EQ(Listen(noFix, 38400, 60).mmsis, river);
  InstallationSettings more;
  more.ships = 2 * kDefaultShips;
  const std::set<std::int64_t> busier = Listen(more, 38400, 60).mmsis;
  // More ships add numbers, so the test asks for inclusion, not equality. std::includes needs both
  // ranges sorted, which std::set ensures.
  EXPECT_TRUE(std::includes(busier.begin(), busier.end(), river.begin(), river.end()));
}

TEST(Installation, FaultsChangeWhatIsHeard) {
  struct Case {
    const char* what;
    InstallationSettings settings;
    int rate;
    std::function<void(const Heard&)> check;
  };
  auto faults = [](std::vector<Fault> f, bool ownShip = false) {
    InstallationSettings s;
    s.faults = std::move(f);
    s.ownShip = ownShip;
    return s;
  };
  InstallationSettings fortyShips;
  fortyShips.ships = 40;
  InstallationSettings tooMany;
  tooMany.ships = 200;
  const std::vector<Case> cases = {
      {"forty ships", fortyShips, 38400, [](const Heard& h) { EXPECT_EQ(h.Count(kShips[0], kShips[1]), 40); }},
      {"more ships than the line carries", tooMany, 4800,
       [](const Heard& h) {
         // Here the line is the limit, so the checks turn to what may be left out: whole AIS
         // messages, but no RMC line.
         EXPECT_GT(h.fullness, 0.95);
         EXPECT_EQ(h.rmcFix, h.seconds);  // the GPS is never dropped
         EXPECT_EQ(h.incomplete, 0);      // messages are dropped whole
       }},
      {"dead antenna", faults({Fault::deadAntenna}), 4800,
       [](const Heard& h) {
         EXPECT_EQ(h.vdm, 0);
         EXPECT_EQ(h.rmcFix, h.seconds);
       }},
      {"no ships", faults({Fault::noShips}), 4800,
       [](const Heard& h) {
         EXPECT_EQ(h.Count(kShips[0], kShips[1]), 0);
         EXPECT_EQ(h.Count(kBaseStations[0], kBaseStations[1]), 1);
         EXPECT_EQ(h.Count(kAids[0], kAids[1]), 3);
       }},
      {"no GPS fix", faults({Fault::noGpsFix}), 4800,
       [](const Heard& h) {
         EXPECT_EQ(h.rmcFix + h.ggaFix, 0);
         // The GPS keeps sending once a second without a fix. Only the status in its lines
         // changes, so silence would fail here.
         EXPECT_EQ(h.rmcNoFix, h.seconds);
         EXPECT_EQ(h.ggaNoFix, h.seconds);
         EXPECT_GT(h.vdm, 0);
       }},
      {"bit errors", faults({Fault::bitErrors}), 4800,
       [](const Heard& h) {
         // vdm holds good lines only. With 100 of them, at least 6 and at most 99 bad ones pass
         // these two checks.
         EXPECT_GT(h.bad, h.vdm / 20);
         EXPECT_GT(h.vdm, h.bad);
       }},
      {"one channel deaf", faults({Fault::oneChannelDeaf}), 4800,
       [](const Heard& h) {
         EXPECT_EQ(h.channels, std::set<std::string>{"A"});
         // Every ship is still heard, so each must have sent on channel A at least once within the
         // minute.
         EXPECT_EQ(h.Count(kShips[0], kShips[1]), kDefaultShips);
       }},
      {"lost bytes", faults({Fault::lostBytes}), 4800,
       [](const Heard& h) {
         EXPECT_GT(h.incomplete, 0);
         EXPECT_GT(h.complete, 0);
         EXPECT_GT(h.bad, 0);  // second parts cut short
       }},
      {"busy at 4800", faults({Fault::busy}), 4800, [](const Heard& h) { EXPECT_GT(h.fullness, 0.9); }},
      {"busy at 38400", faults({Fault::busy}), 38400, [](const Heard& h) { EXPECT_GT(h.fullness, 0.9); }},
      {"own ship", faults({}, true), 4800,
       [](const Heard& h) {
         EXPECT_EQ(h.ownMmsis, std::set<std::int64_t>{kOwnShipMmsi});
         // One report may be missing from the window: 59 in 60 seconds is enough.
         EXPECT_GE(h.vdo, h.seconds - 1);
         EXPECT_GT(h.vdm, 0);
       }},
      {"own ship, dead antenna", faults({Fault::deadAntenna}, true), 4800,
       [](const Heard& h) {
         EXPECT_EQ(h.vdm, 0);
         EXPECT_GE(h.vdo, h.seconds - 1);
       }},
      {"stops sending after 12 s", faults({Fault::stopsSending}), 4800,
       [](const Heard& h) { EXPECT_EQ(h.rmcFix, 12); }},
      {"AIS that cannot be read", faults({Fault::unreadableAis}), 38400,
       [](const Heard& h) {
         // The lines pass the sentence reader but ReadAisLine makes nothing of them, so they add
         // to neither vdm nor bad.
         EXPECT_EQ(h.vdm, 0);
         EXPECT_EQ(h.bad, 0);  // checksums good
         EXPECT_EQ(h.rmcFix, h.seconds);
       }},
      {"noise before every other line", faults({Fault::noise}), 38400,
       [](const Heard& h) {
         EXPECT_GT(h.bad, h.rmcFix / 2);
         EXPECT_GT(h.vdm, 0);
       }},
      {"long range", faults({Fault::longRange}), 38400,
       [](const Heard& h) { EXPECT_EQ(h.channels, (std::set<std::string>{"C", "D"})); }},
      {"every line twice", faults({Fault::twice}), 38400,
       [](const Heard& h) { EXPECT_EQ(h.rmcFix, 2 * h.seconds); }},
      {"GPS only in VDO", faults({Fault::gpsInVdo}), 38400,
       [](const Heard& h) {
         EXPECT_EQ(h.rmcFix + h.rmcNoFix + h.ggaFix + h.ggaNoFix, 0);
         EXPECT_GE(h.vdo, h.seconds - 1);
       }},
      {"GNS, GLL and GSA", faults({Fault::otherGpsSentences}), 38400,
       [](const Heard& h) {
         EXPECT_EQ(h.rmcFix + h.rmcNoFix + h.ggaFix + h.ggaNoFix, 0);
         EXPECT_EQ(h.bad, 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Heard h = Listen(c.settings, c.rate, 60);
    // These three hold under every fault: faults may spoil or remove lines, but not overlap them
    // or give a readable message the wrong length.
    EXPECT_TRUE(h.backToBack);
    EXPECT_LE(h.fullness, 1.0);
    EXPECT_TRUE(h.sizesRight);
    c.check(h);
  }
}

}  // namespace
}  // namespace sim
