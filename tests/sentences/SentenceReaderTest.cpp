// Streams of bytes read at one rate, and the verdict on that rate.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/sentences/SentenceReader.h"

namespace sentences {
namespace {

const std::string kRmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
const std::string kAis = "!AIVDM,1,1,,A,B3KLehP0B@LTN6`Vl;rrBE063P06,0*5A\r\n";
const std::string kGsa = "$GNGSA,A,3,21,05,29,25,12,10,26,02,,,,,1.2,0.7,1.0*27\r\n";
// W became V, which flips the lowest bit: the checksum would now be 6B, but the line still says
// 6A.
const std::string kDamagedRmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,V*6A\r\n";
// The tag block between the backslashes has a checksum of its own, here 5F just like that of the
// sentence after it.
const std::string kTagged = "\\c:1675430400*5F\\!AIVDM,1,1,,A,H3KLehQ=DtddT00000000000000,0*5F\r\n";
// A correct checksum on a line longer than a standard sentence may be. The reader is expected not
// to count it, yet not to let it break a row either.
const std::string kLongProprietary =
    "$PGLOR,9,STA,000145.00,-0.001,0.000,211,1,4,0,P,F,L,0,C,3,S,00000002,0,5,R,000833F4,TPEF,16,89374,LC,,,*64\r\n";

// What a port at 38400 baud reads of a 4800-baud line: each bit of the
// line lasts eight of the port's, so it sees runs of zeros and ones.
const std::string kSlowLineReadFast = std::string("\x00\x80\xF8\x00\xFE\x80\x00\xE0\xFF\x00\x80\xF0", 12);
// What a port at 4800 reads of a 38400-baud line: a few bytes per sentence,
// mostly with the high bit set.
const std::string kFastLineReadSlow = "\xE6\x9E\xF3\xBD\x99\xFB\x7F\x9C\xE7";

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The count and the types cover what was read up to the verdict. Types are a set, so two RMC
// sentences give a count of 2 and one type.
struct StreamCase {
  const char* legend;
  std::string bytes;
  TRateVerdict verdict;
  int sentences;
  std::set<std::string> types;
};

// A rate is proven by two good sentences in a row, not by two in all. In RMC, damaged, GSA, AIS
// the damaged line breaks the row, so GSA and AIS prove the rate and the count is 3. RMC and
// damaged by turns reach a count of 2 and still leave the reader listening.
TEST(SentenceReader, JudgesARateFromItsBytes) {
  // Grouped by verdict: proven, still listening, wrong rate. Noise is judged by its amount and
  // place: one bad byte between sentences is borne, while three control bytes after a good one
  // condemn the rate.
  const std::vector<StreamCase> cases = {
      {"two sentences", kRmc + kRmc, TRateVerdict::kProven, 2, {"$GPRMC"}},
      {"the ! and $ talkers", kAis + kRmc, TRateVerdict::kProven, 2, {"!AIVDM", "$GPRMC"}},
      {"joined in the middle of a line", kRmc.substr(30) + kRmc + kGsa, TRateVerdict::kProven, 2,
       {"$GPRMC", "$GNGSA"}},
      {"a line cut by a rate change", "\xF0\x80" + kRmc.substr(20) + kAis + kAis, TRateVerdict::kProven, 2,
       {"!AIVDM"}},
      {"proprietary addresses of other lengths", "!PAIS,BAUD,38400*26\r\n$PERDCRJ,1*45\r\n",
       TRateVerdict::kProven, 2, {"!PAIS", "$PERDCRJ"}},
      {"a tag block", kTagged + kTagged, TRateVerdict::kProven, 2, {"!AIVDM"}},
      {"a damaged sentence between good ones", kRmc + kDamagedRmc + kGsa + kAis, TRateVerdict::kProven, 3,
       {"$GPRMC", "$GNGSA", "!AIVDM"}},
      {"a noisy byte between good ones", kRmc + "$GPR\x8F" + kRmc.substr(5) + kAis + kAis, TRateVerdict::kProven,
       3, {"$GPRMC", "!AIVDM"}},
      {"a byte of noise before a sentence, as a floating ground puts it", kRmc + "\xF8" + kAis,
       TRateVerdict::kProven, 2, {"$GPRMC", "!AIVDM"}},
      {"a long proprietary line in a row", kGsa + kLongProprietary + kRmc, TRateVerdict::kProven, 2,
       {"$GNGSA", "$GPRMC"}},
      {"the bytes after the verdict are left", kRmc + kRmc + "\xFF\xFF\xFF\xFF", TRateVerdict::kProven, 2,
       {"$GPRMC"}},

      {"one sentence only", kRmc, TRateVerdict::kListening, 1, {"$GPRMC"}},
      {"sentences never two in a row", kRmc + kDamagedRmc + kRmc + kDamagedRmc, TRateVerdict::kListening, 2,
       {"$GPRMC"}},
      {"a sentence without CR", kRmc.substr(0, kRmc.size() - 2) + "\n" + kRmc, TRateVerdict::kListening, 1,
       {"$GPRMC"}},
      {"nothing", "", TRateVerdict::kListening, 0, {}},

      {"a slow line read fast", kSlowLineReadFast, TRateVerdict::kWrongRate, 0, {}},
      {"a fast line read slow", kFastLineReadSlow, TRateVerdict::kWrongRate, 0, {}},
      {"stray bytes after a sentence", kRmc + "\x01\x02\x03", TRateVerdict::kWrongRate, 1, {"$GPRMC"}},
      {"a line far too long", Repeat("ABCDEFGHIJ", 30), TRateVerdict::kWrongRate, 0, {}},
      {"text lines that are no sentences", Repeat("hello there\r\n", 9), TRateVerdict::kWrongRate, 0, {}},
  };
  for (const StreamCase& c : cases) {
    // A reader gathers its count, types and verdict over all it is fed, so each case needs a new
    // one.
    TSentenceReader reader;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    // Feed tells how many bytes it took, which may be fewer than it was given, since it stops at a
    // verdict.
    const std::size_t read = reader.Feed(bytes, c.bytes.size());
    EXPECT_EQ(reader.Verdict(), c.verdict) << c.legend;
    EXPECT_EQ(reader.Sentences(), c.sentences) << c.legend;
    EXPECT_EQ(reader.Types(), c.types) << c.legend;
    EXPECT_EQ(read, reader.BytesRead()) << c.legend;
    // Without a verdict there is no reason to stop, so every byte must have been taken.
    if (c.verdict == TRateVerdict::kListening) {
      EXPECT_EQ(read, c.bytes.size()) << c.legend;
    }
  }
}

// Bytes come in pieces of any size; the verdict does not depend on where
// the pieces end.
TEST(SentenceReader, GivesTheSameVerdictByteByByte) {
  // The cut RMC and the damaged one count for nothing; the tagged AIS and the whole RMC are the
  // two in a row. The verdict falls at the end of that RMC, and the last AIS is there to be left
  // unread.
  const std::string stream = kRmc.substr(40) + kDamagedRmc + kTagged + kRmc + kAis;
  TSentenceReader whole;
  whole.Feed(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size());
  TSentenceReader piecemeal;
  std::size_t read = 0;
  // Lines, the tag block and CR LF are all split here, so the reader has to keep an unfinished
  // line from one call to the next.
  for (char c : stream) {
    const auto byte = static_cast<std::uint8_t>(c);
    // Adds 1 for each byte up to the verdict and 0 after it, which is what the last check below
    // relies on.
    read += piecemeal.Feed(&byte, 1);
  }
  EXPECT_EQ(whole.Verdict(), TRateVerdict::kProven);
  EXPECT_EQ(piecemeal.Verdict(), whole.Verdict());
  EXPECT_EQ(piecemeal.BytesRead(), whole.BytesRead());
  EXPECT_EQ(read, stream.size() - kAis.size());
}

}  // namespace
}  // namespace sentences
