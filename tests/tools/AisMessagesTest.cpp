// The installation's AIS messages: each decodes back to its type, MMSI and
// part, in lines a decoder takes, with the bit layout a real receiver sends.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AisDecode.h"
#include "AisMessages.h"
#include "ReceiverSentences.h"

namespace sim {
namespace {

using decode::Field;
using decode::ReadAisLine;
using decode::Unarmour;

// The name is in mixed case on purpose of the text test below, which expects it back in capitals.
ShipStatic Yacht() {
  ShipStatic s;
  s.mmsi = 244123456;
  s.callSign = "PD1234";
  s.name = "Moewe";
  s.shipType = 36;
  s.toBow = 8;
  s.toStern = 3;
  return s;
}

// Positions count ten-thousandths of a minute: 53 degrees 32 minutes are 3212 minutes, so
// 32120000, and 9 degrees 58 minutes are 5980000.
PositionReport Ship(int type) {
  PositionReport p;
  p.type = type;
  p.mmsi = 211345678;
  p.speedTenths = 82;
  p.latitude = (53 * 60 + 32) * 10000;
  p.longitude = (9 * 60 + 58) * 10000;
  return p;
}

// Sends each message through AisLines and back through ReadAisLine, joins the payloads of its
// lines, and reads the leading fields from the joined bits.
TEST(AisMessages, DecodeToTypeMmsiAndPart) {
  FixedStation base{2111234, 600000, 3210000, 0, ""};
  FixedStation aid{992111042, 600000, 3210000, 14, "Reede Nord"};
  struct Case {
    const char* what;
    AisBits bits;
    int type;
    std::int64_t mmsi;
    int part;  // -1: none
    std::size_t size;  // bits
  };
  // The sizes are payload bits before any fill. The aid to navigation has 272 because its
  // ten-character name fits the 20-character field and needs no extension.
  const std::vector<Case> cases = {
      {"class A, scheduled", ClassAPositionBits(Ship(1)), 1, 211345678, -1, 168},
      {"class A, assigned", ClassAPositionBits(Ship(2)), 2, 211345678, -1, 168},
      {"class A, interrogated", ClassAPositionBits(Ship(3)), 3, 211345678, -1, 168},
      {"base station", BaseStationBits(base, 12 * 3600 + 61), 4, 2111234, -1, 168},
      {"static and voyage data", StaticAndVoyageBits(Yacht()), 5, 244123456, -1, 424},
      {"class B position", ClassBPositionBits(Ship(1)), 18, 211345678, -1, 168},
      {"aid to navigation", AidToNavigationBits(aid, 7), 21, 992111042, -1, 272},
      {"class B static, part A", ClassBStaticBits(Yacht(), 0), 24, 244123456, 0, 160},
      {"class B static, part B", ClassBStaticBits(Yacht(), 1), 24, 244123456, 1, 168},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.bits.Size(), c.size);
    const std::vector<std::string> lines = AisLines("AIVDM", c.bits, 'B', 7);
    std::string payload;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const auto line = ReadAisLine(lines[i]);
      ASSERT_TRUE(line) << lines[i];
      // NMEA 0183 allows 82 characters in a line, CR LF included.
      EXPECT_LE(lines[i].size(), 82u);
      EXPECT_EQ(line->count, static_cast<int>(lines.size()));
      EXPECT_EQ(line->number, static_cast<int>(i) + 1);
      // Only a message split over several lines carries the number that ties them together.
      EXPECT_EQ(line->sequenceId, lines.size() > 1 ? "7" : "");
      EXPECT_EQ(line->channel, "B");
      const bool last = i + 1 == lines.size();
      // Six bits go into a character, and the last line states how many are padding. For 424 bits,
      // 60 and 11 characters hold 426, so 2 are fill; payload still holds only the earlier lines
      // here.
      EXPECT_EQ(line->fillBits, last ? static_cast<int>(payload.size() + line->payload.size()) * 6 -
                                           static_cast<int>(c.size)
                                     : 0);
      payload += line->payload;
    }
    // A line takes up to 60 payload characters, or 360 bits, so of these cases only the one with
    // 424 bits needs two lines.
    EXPECT_EQ(lines.size(), c.size > 360 ? 2u : 1u);
    const auto bits = Unarmour(payload);
    EXPECT_EQ(Field(bits, 0, 6), c.type);
    // The repeat indicator, zero for a message that was not relayed.
    EXPECT_EQ(Field(bits, 6, 2), 0);
    EXPECT_EQ(Field(bits, 8, 30), c.mmsi);
    if (c.part >= 0) {
      // The part number follows the MMSI directly: 8 + 30 = 38.
      EXPECT_EQ(Field(bits, 38, 2), c.part);
    }
  }
}

TEST(AisMessages, TextAndPositionDecode) {
  const auto bits = Unarmour(ClassBStaticBits(Yacht(), 0).Armoured());
  std::string name;
  // The name starts at bit 40, after type, repeat indicator, MMSI and part number (6 + 2 + 30 +
  // 2), with 20 characters of six bits.
  for (int i = 0; i < 20; ++i) {
    const auto v = Field(bits, 40 + 6 * i, 6);
    // Values below 32 stand for '@' to '_', so 13 is 'M' and the padding value 0 is '@'; the
    // others are their own ASCII codes.
    name += static_cast<char>(v < 32 ? v + 64 : v);
  }
  EXPECT_EQ(name, "MOEWE@@@@@@@@@@@@@@@");
  // 12 * 3600 + 61 seconds after midnight is 12:01:01. The negative longitude, one degree west,
  // shows that the sign survives in a 28-bit field.
  const auto base = Unarmour(BaseStationBits({2111234, -600000, 3210000, 0, ""}, 12 * 3600 + 61).Armoured());
  EXPECT_EQ(Field(base, 61, 5), 12);  // hour
  EXPECT_EQ(Field(base, 66, 6), 1);   // minute
  EXPECT_EQ(Field(base, 72, 6), 1);   // second
  EXPECT_EQ(Field(base, 79, 28, true), -600000);
  EXPECT_EQ(Field(base, 107, 27, true), 3210000);
}

// Messages heard by a real receiver (ais-raw-messages.log among the
// project's captures), made again from their type, MMSI and first fields:
// the characters they share are the same, and so are the payload's length,
// its split into lines and its fill bits.
TEST(AisMessages, MatchWhatARealReceiverSends) {
  ShipStatic maBelle;
  maBelle.mmsi = 368256470;
  maBelle.name = "MA BELLE";
  ShipStatic voyage;
  voyage.mmsi = 237201800;
  PositionReport report;
  report.mmsi = 240205400;
  struct Case {
    const char* what;
    AisBits bits;
    std::vector<std::string> real;  // payloads, line by line
    int fillBits;
    // How many leading characters must agree. For type 24 part A, 26 characters are 156 of the 160
    // bits; the 27th mixes the last 4 bits with fill, where that receiver differs. For type 5, 6
    // characters are 36 bits, which end within the MMSI.
    std::size_t sameCharacters;
  };
  const std::vector<Case> cases = {
      {"type 1", ClassAPositionBits(report), {"13U4vF0P001d<UnEeSmQ>gv`04hd"}, 0, 7},
      // The whole name; that receiver's fill bits are not zero.
      {"type 24 part A", ClassBStaticBits(maBelle, 0), {"H5O<UmPl608DhhD000000000001"}, 2, 26},
      {"type 5",
       StaticAndVoyageBits(voyage),
       {"53R=aR800001=SC?7@1HE8LTp40000000000000l0`?2453a052Dm23B@@00", "00000000002"},
       2,
       6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> lines = AisLines("AIVDM", c.bits, 'A', 6);
    // Has to stop the test on a mismatch, because the loop indexes the real payloads by line.
    ASSERT_EQ(lines.size(), c.real.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const auto line = ReadAisLine(lines[i]);
      ASSERT_TRUE(line);
      EXPECT_EQ(line->payload.size(), c.real[i].size());
      // Beyond the shared start the real payload carries fields that the rebuilt message leaves
      // unset, so later lines are compared by length alone.
      if (i == 0) {
        EXPECT_EQ(line->payload.substr(0, c.sameCharacters), c.real[0].substr(0, c.sameCharacters));
      }
      if (i + 1 == lines.size()) {
        EXPECT_EQ(line->fillBits, c.fillBits);
      }
    }
  }
}

}  // namespace
}  // namespace sim
