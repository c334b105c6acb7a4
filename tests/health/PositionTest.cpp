// Positions read from real payloads (checked against an independent
// decoder's reading of the same captures), great-circle distance and
// bearing against known figures, and which positions are believed.
#include <gtest/gtest.h>

#include <string>

#include "app/health/AisPosition.h"
#include "app/health/GreatCircle.h"
#include "app/health/OwnFix.h"
#include "app/health/PositionAgreement.h"
#include "app/health/SixBitPayload.h"

namespace health {
namespace {

// The payload with bits from..from+width-1 set to value: a real message
// made to carry a value no capture holds.
std::string WithBits(std::string payload, std::size_t from, std::size_t width, std::uint32_t value) {
  // Bits are numbered from the payload's start, most significant first, six to a character. Bit 61
  // is in character 10 at place 1, so its mask is 1 << 4. The first round writes the value's
  // highest bit.
  for (std::size_t i = 0; i < width; ++i) {
    const std::size_t bit = from + i;
    int sixBits = SixBit(payload[bit / 6]);
    const int mask = 1 << (5 - bit % 6);
    sixBits = ((value >> (width - 1 - i)) & 1u) ? (sixBits | mask) : (sixBits & ~mask);
    // Turns six bits back into a character: 0 to 39 follow '0', and from 40 on 8 codes are
    // skipped, so 39 gives 'W' and 40 gives '`'.
    payload[bit / 6] = static_cast<char>(sixBits + (sixBits < 40 ? '0' : '0' + 8));
  }
  return payload;
}

// Its 28 characters hold the 168 bits of a class A report. The tests below change or shorten it to
// get values they need.
const std::string kClassA = "13U4vF0P001d<UnEeSmQ>gv`04hd";

TEST(AisPosition, RealPayloadsGiveThePositionsAnIndependentDecoderGave) {
  struct TCase {
    std::string payload;
    int fillBits;
    int type;
    std::uint32_t mmsi;
    int latitude, longitude;  // in the message's own units, as the decoder gave them
  };
  const TCase cases[] = {
      {kClassA, 0, 1, 240205400, 22766550, 14181563},
      {"13U79k?P00Qah;tEdTH>4?vV2<0I", 0, 1, 240241100, 22750304, 13861246},
      {"33fI1>0001QacOHEdQD1<6vl04g3", 0, 3, 249971000, 22749520, 13851628},
      {"34hAR@8001Qd@hBEe6a9BbJn2000", 0, 3, 319054400, 22759076, 14190089},
      {"402B4L0000Htt1Lg@6FV5vG01d7N", 0, 4, 2393200, 23692793, 12155395},
      {"B3ROMH00H`JH;;UK00p5;wc5oP06", 0, 18, 237493600, 22741006, 13829527},
      {"B5O;:N0000JKsoUK8owQ3wi5kP06", 0, 18, 368233080, 22750079, 13860335},
      {"E>jKuN@1:WdhHP0000000000000@ln4;:n:6p30HHHgfR?", 4, 21, 992411001, 22746167, 13852939},
      {"E>jKuNP1:WdhI00000000000000@lml2:n:q830HHHhfR>", 4, 21, 992411002, 22746569, 13851906},
      // Long range: tenths of a minute.
      {"K3KLehP0rPTJ10Qr", 0, 27, 230108610, 36098, 14978},
      {"K4`:mH1@rIlIt022", 0, 27, 310556000, 36088, 14951},
  };
  for (const TCase& c : cases) {
    const auto position = DecodeAisPosition(c.payload, c.fillBits);
    // Ends the test when there is no position, because the lines below dereference it.
    ASSERT_TRUE(position) << c.payload;
    // Most types give 1/10000 minute, 600000 to a degree, and type 27 gives tenths of a minute,
    // 600 to a degree: 36098 is about 60.163 degrees north.
    const double unitsPerDegree = c.type == 27 ? 600.0 : 600000.0;
    EXPECT_EQ(position->type, c.type) << c.payload;
    EXPECT_EQ(position->mmsi, c.mmsi) << c.payload;
    EXPECT_EQ(position->repeat, 0) << c.payload;
    EXPECT_EQ(position->longRange, c.type == 27) << c.payload;
    EXPECT_DOUBLE_EQ(position->latitude, c.latitude / unitsPerDegree) << c.payload;
    EXPECT_DOUBLE_EQ(position->longitude, c.longitude / unitsPerDegree) << c.payload;
  }
}

TEST(AisPosition, NoPositionWhereTheMessageHasNoneOrANonsenseOne) {
  struct TCase {
    const char* what;
    std::string payload;
    int fillBits = 0;
  };
  // 181 and 91 degrees are the values that mean "not available"; the out-of-range rows lie one
  // unit past 180 and 90. The latitude ends at bit 115, so 116 bits are needed: 19 characters hold
  // only 114, and 20 with 5 fill bits leave 115, one short.
  const TCase cases[] = {
      {"longitude not available (181)", WithBits(kClassA, 61, 28, 181 * 600000)},
      {"latitude not available (91)", WithBits(kClassA, 89, 27, 91 * 600000)},
      {"longitude out of range", WithBits(kClassA, 61, 28, 180 * 600000 + 1)},
      {"latitude out of range, south", WithBits(kClassA, 89, 27, static_cast<std::uint32_t>(-90 * 600000 - 1) & 0x7FFFFFF)},
      {"type 27 latitude not available", WithBits("K3KLehP0rPTJ10Qr", 62, 17, 91 * 600)},
      {"too short to hold the latitude", kClassA.substr(0, 19)},
      {"the fill bits take the latitude's last bit", kClassA.substr(0, 20), 5},
      {"a type without a position (5)", "53R=aR800001=SC?7@1HE8LTp40000000000000l0`?2453a052Dm23B@@0000000000002", 2},
      {"a type 24", "H5O<UmPl608DhhD000000000001", 2},
  };
  for (const TCase& c : cases) EXPECT_FALSE(DecodeAisPosition(c.payload, c.fillBits)) << c.what;
}

TEST(AisPosition, RelayedAndSouthWesternPositionsAreRead) {
  // Bits 6 and 7 are the repeat indicator, and 3 is the highest it can hold.
  const auto relayed = DecodeAisPosition(WithBits(kClassA, 6, 2, 3), 0);
  ASSERT_TRUE(relayed);
  EXPECT_EQ(relayed->repeat, 3);

  // Negative positions are two's complement in 27 bits for latitude and 28 for longitude. The
  // masks below cut the 32-bit value to that width, and the decoder has to extend the sign again,
  // or south and west would come out as large positive numbers.
  const std::int32_t south = -33 * 600000 - 123456;
  const std::int32_t west = -70 * 600000 - 654321;
  const auto southWest = DecodeAisPosition(
      WithBits(WithBits(kClassA, 89, 27, static_cast<std::uint32_t>(south) & 0x7FFFFFF), 61, 28,
               static_cast<std::uint32_t>(west) & 0xFFFFFFF),
      0);
  ASSERT_TRUE(southWest);
  EXPECT_DOUBLE_EQ(southWest->latitude, south / 600000.0);
  EXPECT_DOUBLE_EQ(southWest->longitude, west / 600000.0);
}

TEST(GreatCircle, DistanceAndBearingMatchKnownFigures) {
  struct TCase {
    const char* what;
    TPoint from, to;
    double distanceNm, bearing;
  };
  // A minute of arc is 1.0007 nm on the sphere used, not 1. Across the date line the longitudes
  // differ by 359 degrees, but the short way is one degree, 60.04 nm. Over a pole the way starts
  // due north or south although the latitude is the same at both ends. Bearings run from 0 to 360,
  // so west is 270 and not -90.
  const TCase cases[] = {
      {"one minute north", {0, 0}, {1.0 / 60, 0}, 1.0007, 0.0},
      {"east across the date line", {0, 179.5}, {0, -179.5}, 60.0405, 90.0},
      {"west across the date line", {0, -179.5}, {0, 179.5}, 60.0405, 270.0},
      {"over the north pole", {89.9, 0}, {89.9, 180}, 12.0081, 0.0},
      {"over the south pole", {-89.95, 10}, {-89.95, -170}, 6.0040, 180.0},
      {"an ocean crossing", {40.6397, -73.7789}, {51.4775, -0.4614}, 2991.0640, 51.344},
      {"across a gulf", {37.9443, 23.6357}, {37.9163, 23.1052}, 25.1793, 266.335},
      {"300 m east", {60.0, 5.0}, {60.0, 5.01}, 0.3002, 89.996},
  };
  for (const TCase& c : cases) {
    EXPECT_NEAR(DistanceNm(c.from, c.to), c.distanceNm, 1e-3) << c.what;
    // The plain difference is compared, so where 0 is expected a bearing of 359.999 would fail.
    EXPECT_NEAR(BearingDegrees(c.from, c.to), c.bearing, 1e-2) << c.what;
  }
  // Two equal points must give exact zeros, where rounding could otherwise leave a tiny distance
  // or no number at all.
  EXPECT_EQ(DistanceNm({45, 45}, {45, 45}), 0.0);
  EXPECT_EQ(BearingDegrees({45, 45}, {45, 45}), 0.0);
}

TEST(PositionAgreement, AMoveCountsWhenAShipCouldMakeIt) {
  struct TCase {
    const char* what;
    double movedNm;
    std::int64_t afterMs;
    bool agrees;
  };
  // The limit on speed lies between 60 and 72 kn, but short moves get an allowance: 150 m in a
  // second is about 290 kn and still agrees, as GPS jitter does that at rest. The last row has no
  // time between the reports, so a speed cannot simply be divided out.
  const TCase cases[] = {
      {"at rest, the same place", 0.0, 10'000, true},
      {"at rest, GPS jitter of 150 m a second later", 150.0 / 1852, 1'000, true},
      {"one nautical mile in a second", 1.0, 1'000, false},
      {"one nautical mile in a minute: 60 kn", 1.0, 60'000, true},
      {"1.2 nm in a minute: 72 kn", 1.2, 60'000, false},
      {"20 nm in ten minutes", 20.0, 600'000, false},
      {"the same report twice", 0.0, 0, true},
  };
  const TPoint from{50.0, -4.0};
  for (const TCase& c : cases) {
    // Moves due north, where a distance turns into degrees of latitude by the earth's radius
    // alone: 1 nm is about 0.0167 degrees.
    const TPoint to{from.latitude + c.movedNm / (kEarthRadiusNm * 3.14159265358979 / 180), from.longitude};
    EXPECT_EQ(PositionsAgree({from, 5'000}, {to, 5'000 + c.afterMs}), c.agrees) << c.what;
  }
}

TEST(OwnFix, ValidFixesGiveThePositionOthersNone) {
  struct TCase {
    std::string sentence;
    std::optional<TPoint> fix;
  };
  // The sentences write degrees and minutes together: 3756.6550 is 37 degrees and 56.6550 minutes,
  // and longitude has three digits for its degrees. South and west negate the whole sum, minutes
  // included.
  const TPoint athens{37.0 + 56.6550 / 60, 23.0 + 38.1563 / 60};
  const TPoint southWest{-(33.0 + 27.0 / 60), -(70.0 + 39.5 / 60)};
  // A status of A is not enough for a position. Empty fields, 91 degrees north, 60 minutes, a
  // hemisphere of X and 181 degrees east each give none, and so does a GSV, which carries no
  // position.
  const TCase cases[] = {
      {"$GPRMC,123519,A,3756.6550,N,02338.1563,E,0.0,0.0,230394,,,A", athens},
      {"$GPRMC,123519,V,3756.6550,N,02338.1563,E,0.0,0.0,230394,,,N", std::nullopt},
      {"$GPGGA,123519,3756.6550,N,02338.1563,E,1,08,0.9,545.4,M,46.9,M,,", athens},
      {"$GPGGA,123519,3327.0000,S,07039.5000,W,2,08,0.9,545.4,M,46.9,M,,", southWest},
      {"$GPGGA,123519,3756.6550,N,02338.1563,E,0,00,,,M,,M,,", std::nullopt},
      {"$GNGNS,123519,3756.6550,N,02338.1563,E,AN,12,0.9,545.4,46.9,,", athens},
      {"$GNGNS,123519,3756.6550,N,02338.1563,E,NN,00,,,,,", std::nullopt},
      {"$GPGLL,3756.6550,N,02338.1563,E,123519,A,A", athens},
      {"$GPGLL,3756.6550,N,02338.1563,E,123519,V,N", std::nullopt},
      {"$GPRMC,123519,A,,,,,0.0,0.0,230394,,,A", std::nullopt},
      {"$GPRMC,123519,A,9100.0000,N,02338.1563,E,0.0,0.0,230394,,,A", std::nullopt},
      {"$GPRMC,123519,A,3760.0000,N,02338.1563,E,0.0,0.0,230394,,,A", std::nullopt},
      {"$GPRMC,123519,A,3756.6550,X,02338.1563,E,0.0,0.0,230394,,,A", std::nullopt},
      {"$GPRMC,123519,A,3756.6550,N,18100.0000,E,0.0,0.0,230394,,,A", std::nullopt},
      {"$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00", std::nullopt},
  };
  for (const TCase& c : cases) {
    const auto fix = ReadOwnFix(c.sentence);
    // Once both sides are known to agree on having a fix, a fix that was read means c.fix can be
    // dereferenced below as well.
    ASSERT_EQ(fix.has_value(), c.fix.has_value()) << c.sentence;
    if (!fix) continue;
    EXPECT_NEAR(fix->latitude, c.fix->latitude, 1e-9) << c.sentence;
    EXPECT_NEAR(fix->longitude, c.fix->longitude, 1e-9) << c.sentence;
  }
}

}  // namespace
}  // namespace health
