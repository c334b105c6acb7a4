// The manager's buffer: growth by doubling, what it keeps and drops, removal,
// and long runs of packets in one notice.
#include <gtest/gtest.h>

#include <string>

#include "tests/packet/PacketTestSupport.h"

namespace packettest {
namespace {

class Buffer : public ::testing::Test {
protected:
  void SetUp() override {
    form.AddMainDetectors();
    form.port->SetOpen(true);
  }
  packet::TDataPacketManager& M() { return *form.Manager(); }
  TForm form;
};

// Capacity doubles from one step; a notice that fills the free space exactly
// grows it too. The line held across the growths is delivered whole.
TEST_F(Buffer, GrowsByDoublingAlsoWhenANoticeFillsItExactlyAndKeepsEveryByte) {
  struct TStep {
    std::size_t feed;
    std::int32_t length;
    std::int32_t capacity;
  };
  const TStep steps[] = {
      {8192, 8192, 8192},        // the start string and 8182 bytes, held by the collection
      {1, 8193, 16384},
      {16384 - 8193, 16384, 32768},  // fills it exactly
      {100000, 116384, 131072},  // several notices, several doublings
  };
  std::string line;
  for (const TStep& step : steps) {
    const std::string bytes = line.empty() ? "!PAIS,BAUD" + std::string(step.feed - 10, 'x') : std::string(step.feed, 'y');
    line += bytes;
    Feed(*form.port, bytes);
    EXPECT_EQ(M().BufferLength(), step.length);
    EXPECT_EQ(M().BufferCapacity(), step.capacity);
  }
  Feed(*form.port, "\r\n");
  EXPECT_EQ(form.events, (std::vector<TEvent>{{"baud", "packet", line + "\r\n"}}));
  EXPECT_EQ(M().BufferCapacity(), 0);
}

TEST_F(Buffer, ANoticeCountBeyondOneStepGrowsUntilItFitsAndNoneIsIgnored) {
  M().NoticeHandler(port::kNoticeDataAvailable, 0, 0);
  M().NoticeHandler(port::kNoticeDataAvailable, -7, 0);
  EXPECT_EQ(M().BufferCapacity(), 0);
  // Outside a pass the copy fails: nothing is appended, but room was made.
  M().NoticeHandler(port::kNoticeDataAvailable, 20000, 0);
  EXPECT_EQ(M().BufferLength(), 0);
  EXPECT_EQ(M().BufferCapacity(), 32768);
}

TEST_F(Buffer, AStreamOfStartCharactersKeepsOnlyThePartialMatch) {
  for (int i = 0; i < 64; ++i) {
    Feed(*form.port, std::string(8192, '!'));
    ASSERT_EQ(M().BufferLength(), 1) << i;
    ASSERT_LE(M().BufferCapacity(), 2 * packet::kBufferStep) << i;  // the partial match and one batch
  }
  Feed(*form.port, "PAIS,BAUD\r\n");
  EXPECT_EQ(form.events, (std::vector<TEvent>{{"baud", "packet", "!PAIS,BAUD\r\n"}}));
}

TEST_F(Buffer, BytesBeforeTheOldestPartialMatchGo) {
  Feed(*form.port, "junk!PAIS,B junk $GPRMC,00");
  // "!PAIS,B" broke at ' '; what is left starts at the RMC partial match.
  EXPECT_EQ(M().BufferLength(), 9);
  Feed(*form.port, "0000\r\n");
  EXPECT_EQ(form.events, (std::vector<TEvent>{{"gprmc", "packet", "$GPRMC,000000\r\n"}}));
  EXPECT_EQ(M().BufferLength(), 0);
}

TEST_F(Buffer, RemovalBeyondTheBytesHeldEmptiesIt) {
  Feed(*form.port, "!PAIS,BA");
  ASSERT_EQ(M().BufferLength(), 8);
  M().Operate([&] { M().RemoveBytes(5, 100); });
  EXPECT_EQ(M().BufferLength(), 0);
  EXPECT_EQ(M().BufferCapacity(), 0);
}

// Each delivery's re-offer is looped, not nested: 8192 packets in one notice.
TEST(BufferRuns, EightThousandOneBytePacketsInOneNotice) {
  TForm form;
  auto* d = form.AddDetector("one");
  d->SetStartCond(packet::scAnyData);
  d->SetEndCond({packet::ecPacketSize});
  d->SetPacketSize(1);
  d->SetEnabled(true);
  form.port->SetOpen(true);
  int packets = 0;
  d->OnStringPacket = [&](port::TComponent*, const std::string& s) { packets += s.size() == 1 ? 1 : 1000000; };
  Feed(*form.port, std::string(8192, 'z'));
  EXPECT_EQ(packets, 8192);
  EXPECT_EQ(form.Manager()->BufferLength(), 0);
}

}  // namespace
}  // namespace packettest
