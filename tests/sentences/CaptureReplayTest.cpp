// Real receivers' recordings, replayed as a port at their rate reads them:
// each proves its rate, whichever line the reader joins in.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/sentences/SentenceReader.h"
#include "tests/sentences/CaptureStream.h"

namespace sentences {
namespace {

TEST(CaptureReplay, EveryRecordingProvesItsRateFromAnyStart) {
  for (const char* file : {"ais-18-27.log", "blumax-gps009.log", "bu353-glonass.log", "ch-4711.log", "gpsdf.log",
                           "haicom-305N.log"}) {
    const std::string stream = CaptureStream(file);
    ASSERT_GT(stream.size(), 1000u) << file;
    // Joining at every byte of the first lines, cut lines included.
    for (std::size_t start = 0; start < 400; ++start) {
      TSentenceReader reader;
      reader.Feed(reinterpret_cast<const std::uint8_t*>(stream.data()) + start, stream.size() - start);
      ASSERT_EQ(reader.Verdict(), TRateVerdict::kProven) << file << " from byte " << start;
      // Two whole lines and the one it joined, or a few more after long
      // proprietary lines or a damaged one.
      EXPECT_LT(reader.BytesRead(), 600u) << file << " from byte " << start;
    }
  }
}

}  // namespace
}  // namespace sentences
