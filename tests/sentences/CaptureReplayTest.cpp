// Real receivers' recordings, replayed as a port at their rate reads them:
// each proves its rate, whichever line the reader joins in.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/sentences/SentenceReader.h"

namespace sentences {
namespace {

// The recording's lines without its '#' header, each ending in CR LF.
std::string Stream(const std::string& file) {
  std::ifstream in(std::string(DD_CAPTURES_DIR) + "/" + file);
  EXPECT_TRUE(in) << file;
  std::string stream;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    stream += line + "\r\n";
  }
  return stream;
}

TEST(CaptureReplay, EveryRecordingProvesItsRateFromAnyStart) {
  for (const char* file : {"ais-18-27.log", "blumax-gps009.log", "bu353-glonass.log", "ch-4711.log", "gpsdf.log",
                           "haicom-305N.log"}) {
    const std::string stream = Stream(file);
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
