// The UART model at any pair of rates, and the sentence reader on what it
// reads: a right rate reads the lines as sent, every wrong one shows wrong
// within two lines and is never proven.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "LineAtRate.h"
#include "ReceiverSentences.h"
#include "ReceiverTraffic.h"
#include "app/sentences/SentenceReader.h"

namespace sim {
namespace {

TEST(LineAtRate, TheRightRateReadsTheLineAsSent) {
  const std::string line = FixRmcLine(42);
  for (const int rate : kRunningRates) {
    const std::vector<std::uint8_t> read = ReadAtRate(line, rate, rate);
    EXPECT_EQ(std::string(read.begin(), read.end()), line) << rate;
  }
}

TEST(LineAtRate, EveryWrongRateShowsWrongWithinTwoLines) {
  const std::vector<std::string> lines = {FixRmcLine(1), AivdmLine(PositionReport{}, 'A'), FixRmcLine(2),
                                          FixRmcLine(3)};
  for (const int sent : kRunningRates) {
    for (const int read : kRunningRates) {
      sentences::TSentenceReader reader;
      int fed = 0;
      for (const std::string& line : lines) {
        if (reader.Verdict() != sentences::TRateVerdict::kListening) break;
        const std::vector<std::uint8_t> bytes = ReadAtRate(line, sent, read);
        reader.Feed(bytes.data(), bytes.size());
        ++fed;
      }
      const auto expected = sent == read ? sentences::TRateVerdict::kProven : sentences::TRateVerdict::kWrongRate;
      EXPECT_EQ(reader.Verdict(), expected) << sent << " read at " << read;
      EXPECT_LE(fed, 2) << sent << " read at " << read;
    }
  }
}

}  // namespace
}  // namespace sim
