// An AIS sentence's fields, and the message type and MMSI read from real
// payloads (checked against an independent decoding of the same capture).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/health/AisSentence.h"

namespace health {
namespace {

std::string_view Body(std::string_view sentence) { return sentence.substr(0, sentence.find('*')); }

TEST(AisSentence, RealPayloadsGiveTheirTypeAndMmsi) {
  struct TCase {
    std::string payload;
    int fillBits;
    int type;
    std::uint32_t mmsi;
  };
  const TCase cases[] = {
      {"13U4vF0P001d<UnEeSmQ>gv`04hd", 0, 1, 240205400},
      {"33fI1>0001QacOHEdQD1<6vl04g3", 0, 3, 249971000},
      {"402B4L0000Htt1Lg@6FV5vG01d7N", 0, 4, 2393200},
      // A two-part type 5, joined.
      {"53R=aR800001=SC?7@1HE8LTp40000000000000l0`?2453a052Dm23B@@00" "00000000002", 2, 5, 237201800},
      {"B3ROMH00H`JH;;UK00p5;wc5oP06", 0, 18, 237493600},
      {"E>jKuN@1:WdhHP0000000000000@ln4;:n:6p30HHHgfR?", 4, 21, 992411001},
      {"H5O<UmPl608DhhD000000000001", 2, 24, 368256470},
  };
  for (const TCase& c : cases) {
    const TAisMessage message = DecodeAisMessage(c.payload, c.fillBits);
    EXPECT_EQ(message.type, c.type) << c.payload;
    EXPECT_EQ(message.mmsi, c.mmsi) << c.payload;
  }
}

TEST(AisSentence, APayloadTooShortForAnMmsiGivesOnlyItsType) {
  // 36 bits: the MMSI's last two bits missing.
  const TAisMessage message = DecodeAisMessage("13U4vF", 0);
  EXPECT_EQ(message.type, 1);
  EXPECT_FALSE(message.mmsi);
}

TEST(AisSentence, FieldsAreReadOrTheSentenceRefused) {
  struct TCase {
    std::string sentence;
    bool valid;
    int fragments = 1, number = 1;
    char sequenceId = '\0', channel = '\0';
    bool ownShip = false;
  };
  const TCase cases[] = {
      {"!AIVDM,1,1,,B,13U4vF0P001d<UnEeSmQ>gv`04hd,0", true, 1, 1, '\0', 'B'},
      {"!AIVDM,2,2,6,A,00000000002,2", true, 2, 2, '6', 'A'},
      {"!AIVDM,9,9,0,1,0,5", true, 9, 9, '0', 'A'},
      {"!AIVDM,1,1,,2,0,0", true, 1, 1, '\0', 'B'},
      {"!AIVDM,1,1,,,w,0", true, 1, 1, '\0', '\0'},
      {"!AIVDO,1,1,,,13U4vF0P001d,0", true, 1, 1, '\0', '\0', true},
      {"!AIVDM,1,1,3,A,13U4,0", true, 1, 1, '3', 'A'},  // a sequence id on a single part, as some write it
      {"!AIVDM,0,1,,A,13U4,0", false},                  // no fragments
      {"!AIVDM,10,1,1,A,13U4,0", false},                // more than nine
      {"!AIVDM,2,0,1,A,13U4,0", false},                 // fragment 0
      {"!AIVDM,2,3,1,A,13U4,0", false},                 // fragment past the count
      {"!AIVDM,2,1,,A,13U4,0", false},                  // multi-part without a sequence id
      {"!AIVDM,2,1,A,A,13U4,0", false},                 // sequence id not a digit
      {"!AIVDM,1,1,,C,13U4,0", true, 1, 1, '\0', 'C'},  // long range, as some receivers mark it
      {"!AIVDM,1,1,,-,13U4,0", false},                  // no such channel
      {"!AIVDM,1,1,,AB,13U4,0", false},
      {"!AIVDM,1,1,,A,13U4,6", false},                  // fill bits past 5
      {"!AIVDM,1,1,,A,13U4,", false},
      {"!AIVDM,1,1,,A,,0", false},                      // no payload
      {"!AIVDM,1,1,,A,13UX,0", false},                  // 'X' is no six-bit character
      {"!AIVDM,1,1,,A,13Ux,0", false},
      {"!AIVDM,1,1,,A,13U4", false},                    // a field short
      {"!AIVDM,1,1,,A,13U4,0,0", false},                // a field too many
      {"!AIVDX,1,1,,A,13U4,0", false},
      {"$AIVDM,1,1,,A,13U4,0", false},
  };
  for (const TCase& c : cases) {
    const auto read = ReadAisSentence(Body(c.sentence));
    ASSERT_EQ(read.has_value(), c.valid) << c.sentence;
    if (!read) continue;
    EXPECT_EQ(read->fragments, c.fragments) << c.sentence;
    EXPECT_EQ(read->number, c.number) << c.sentence;
    EXPECT_EQ(read->sequenceId, c.sequenceId) << c.sentence;
    EXPECT_EQ(read->channel, c.channel) << c.sentence;
    EXPECT_EQ(read->ownShip, c.ownShip) << c.sentence;
  }
}

}  // namespace
}  // namespace health
