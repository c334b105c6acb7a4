// The receiver's lines: NMEA framing, checksums and the AIS payload armour.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AisDecode.h"
#include "Nmea.h"
#include "ReceiverSentences.h"

namespace sim {
namespace {

// Lines built by the receiver's formatting functions are compared with known sentences, and AIS
// payloads are decoded again bit by bit. The framing test checks lead character, checksum and line
// end together. The others check field positions, the armour's alphabet and the fixed start of
// each kind of line.
struct ChecksumCase {
  std::string line;  // as published in NMEA examples, without CR LF
};

TEST(NmeaLine, ReproducesPublishedSentences) {
  const std::vector<ChecksumCase> cases = {
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A"},
      {"!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C"},
      {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47"},
  };
  for (const auto& c : cases) {
    const auto star = c.line.find('*');
    // The body lies between the lead character and the star: for "$AB*hh" star is 3, so two
    // characters from index 1 give "AB".
    EXPECT_EQ(NmeaLine(c.line[0], c.line.substr(1, star - 1)), c.line + "\r\n") << c.line;
  }
}

using decode::Field;
using decode::Unarmour;

TEST(ReceiverSentences, PositionReportDecodesToItsFields) {
  PositionReport r;
  r.mmsi = 211234567;
  r.navStatus = 0;
  r.speedTenths = 123;
  // Positions are in ten-thousandths of a minute: 9 degrees 58 minutes is 598 minutes, so this is
  // -5981234.
  r.longitude = -(9 * 60 + 58) * 10000 - 1234;  // west, to see the sign
  r.latitude = (53 * 60 + 32) * 10000 + 5678;
  r.courseTenths = 2705;
  r.heading = 270;
  r.second = 42;
  const std::string payload = ArmouredPayload(r);
  // 28 characters of six bits are the 168 bits of a position report. A shorter payload stops here,
  // before fields are read from it.
  ASSERT_EQ(payload.size(), 28u);
  const auto bits = Unarmour(payload);
  EXPECT_EQ(Field(bits, 0, 6), 1);
  EXPECT_EQ(Field(bits, 8, 30), r.mmsi);
  EXPECT_EQ(Field(bits, 38, 4), r.navStatus);
  // The test sets no rate of turn. -128 is the AIS value for "not available".
  EXPECT_EQ(Field(bits, 42, 8, true), -128);
  EXPECT_EQ(Field(bits, 50, 10), r.speedTenths);
  EXPECT_EQ(Field(bits, 61, 28, true), r.longitude);
  EXPECT_EQ(Field(bits, 89, 27, true), r.latitude);
  EXPECT_EQ(Field(bits, 116, 12), r.courseTenths);
  EXPECT_EQ(Field(bits, 128, 9), r.heading);
  EXPECT_EQ(Field(bits, 137, 6), r.second);
}

TEST(ReceiverSentences, ArmourUsesBothCharacterRanges) {
  // 0, 39, 40 and 63 sit at the edges of the two ranges of the armour.
  std::vector<bool> bits;
  for (int v : {0, 39, 40, 63}) {
    for (int i = 5; i >= 0; --i) bits.push_back(((v >> i) & 1) != 0);
  }
  // Values below 40 have 48 added and the rest 56: 39 gives 87, 'W', and 40 gives 96, '`'.
  EXPECT_EQ(ArmourBits(bits), "0W`w");
}

TEST(ReceiverSentences, LinesStartAsTheToolExpects) {
  EXPECT_EQ(BaudLine(4800), "!PAIS,BAUD,4800*15\r\n");
  EXPECT_EQ(BaudLine(38400), "!PAIS,BAUD,38400*26\r\n");
  EXPECT_EQ(RmcLine().rfind("$GPRMC,000000,", 0), 0u);
  PositionReport r;
  r.mmsi = 211000001;
  const std::string ais = AivdmLine(r, 'B');
  EXPECT_EQ(ais.rfind("!AIVDM,1,1,,B,", 0), 0u);
  // The last seven characters are ",0*", two checksum digits, CR and LF. The 0 says no fill bits,
  // as 168 divides evenly by six.
  EXPECT_EQ(ais.substr(ais.size() - 7, 3), ",0*");
}

}  // namespace
}  // namespace sim
