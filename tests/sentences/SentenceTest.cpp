// One line read as a sentence or not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sentences/Sentence.h"

namespace sentences {
namespace {

// The type is the address with its lead character. It is empty for a line that is no sentence, but
// an overlong line still has one.
struct LineCase {
  const char* legend;
  std::string line;  // without CR LF
  TLineKind kind;
  std::string type;
};

// The checksum is the XOR of the characters between the lead character and the star, in hex. For
// GPTXT that runs 47, 17, 43, 1B, 4F, hence "$GPTXT*4F".
TEST(ReadLine, TellsSentencesFromOtherLines) {
  // Most refused addresses carry a correct checksum, so that only the rule in the legend can
  // refuse them: "$GPRM,1" does add up to 15 and "$P,1" to 4D. The two bad bytes are made up for
  // as well: 4F with 01 gives 4E, and 4F with A0 gives EF. Whoever changes such a line has to work
  // out its checksum again, or the case passes for the wrong reason. The PGLOR line is 106
  // characters long and otherwise correct, so its length alone sets it apart.
  const std::vector<LineCase> cases = {
      {"GPS position", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
       TLineKind::kSentence, "$GPRMC"},
      {"AIS talker", "!AIVDM,1,1,,A,B3KLehP0B@LTN6`Vl;rrBE063P06,0*5A", TLineKind::kSentence, "!AIVDM"},
      {"GLONASS talker", "$GNGSA,A,3,21,05,29,25,12,10,26,02,,,,,1.2,0.7,1.0*27", TLineKind::kSentence, "$GNGSA"},
      {"checksum in lower case", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6a",
       TLineKind::kSentence, "$GPRMC"},
      {"the receiver's own proprietary line", "!PAIS,BAUD,38400*26", TLineKind::kSentence, "!PAIS"},
      {"proprietary, five characters", "$PGRME,15.0,M,45.0,M,25.0,M*1C", TLineKind::kSentence, "$PGRME"},
      {"proprietary, seven characters", "$PERDCRJ,1*45", TLineKind::kSentence, "$PERDCRJ"},
      {"proprietary, no comma after the address", "$PSRFTXTVersion GSW3.2.2_3.1.00.12-SDK003P1.01a *78",
       TLineKind::kSentence, "$PSRFTXTVersion"},
      {"tag block first", "\\c:1675430400*5F\\!AIVDM,1,1,,A,H3KLehQ=DtddT00000000000000,0*5F",
       TLineKind::kSentence, "!AIVDM"},
      {"no fields", "$GPTXT*4F", TLineKind::kSentence, "$GPTXT"},
      {"proprietary over 82 characters",
       "$PGLOR,9,STA,000145.00,-0.001,0.000,211,1,4,0,P,F,L,0,C,3,S,00000002,0,5,R,000833F4,TPEF,16,89374,LC,,,*64",
       TLineKind::kOverlong, "$PGLOR"},

      {"one wrong bit", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,V*6A",
       TLineKind::kNotASentence, ""},
      {"cut at the start", "RMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
       TLineKind::kNotASentence, ""},
      {"cut before the checksum", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W",
       TLineKind::kNotASentence, ""},
      {"one checksum digit", "$GPTXT*3", TLineKind::kNotASentence, ""},
      {"checksum not hex", "$GPTXT*3G", TLineKind::kNotASentence, ""},
      {"a second star", "$GPT*XT*37", TLineKind::kNotASentence, ""},
      {"standard address of four", "$GPRM,1*15", TLineKind::kNotASentence, ""},
      {"standard address of six", "$GPRMCX,1*0E", TLineKind::kNotASentence, ""},
      {"address with a dash", "$GP-MC,1*29", TLineKind::kNotASentence, ""},
      {"proprietary P alone", "$P,1*4D", TLineKind::kNotASentence, ""},
      {"no address", "$,1*1D", TLineKind::kNotASentence, ""},
      {"tag block with a bad checksum", "\\c:1675430400*5E\\!AIVDM,1,1,,A,H3KLehQ=DtddT00000000000000,0*5F",
       TLineKind::kNotASentence, ""},
      {"tag block never closed", "\\c:1675430400*5F!AIVDM,1,1,,A,H3KLehQ=DtddT00000000000000,0*5F",
       TLineKind::kNotASentence, ""},
      {"a byte outside printable ASCII", std::string("$GPTXT\x01*4E"), TLineKind::kNotASentence, ""},
      {"a byte with the high bit", std::string("$GPTXT\xA0*EF"), TLineKind::kNotASentence, ""},
      {"lead character missing", "GPTXT*4F", TLineKind::kNotASentence, ""},
      {"empty", "", TLineKind::kNotASentence, ""},
  };
  for (const LineCase& c : cases) {
    // The line goes in without its CR LF, which ReadLine does not ask for.
    const TLine line = ReadLine(c.line);
    EXPECT_EQ(line.kind, c.kind) << c.legend;
    // Compared for refused lines too: ReadLine must not hand back an address it has read before
    // finding the line bad.
    EXPECT_EQ(line.type, c.type) << c.legend;
  }
}

}  // namespace
}  // namespace sentences
