// Multi-part messages joined by sequence id and channel, in order; each
// message that cannot be whole counts once as incomplete.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/health/HealthCounter.h"
#include "tests/health/HealthTestStreams.h"

namespace health {
namespace {

// The two halves of a real type 5 (MMSI 237201800).
const std::string kFirst = "53R=aR800001=SC?7@1HE8LTp40000000000000l0`?2453a052Dm23B@@00";
// Sent as the closing half with 2 fill bits: the last two bits of its final character are padding,
// not message.
const std::string kSecond = "00000000002";
// Another ship's first half, as a reused sequence id carries it.
const std::string kOtherFirst = "53R=aR800001=SC?7@1HE8LTp40000000000000l0`?2453a052Dm23B@@01";

// Writes one fragment with whatever count and number it is given, unchecked, so that the tests can
// also make impossible ones such as part 3 of 2.
std::string Part(int count, int number, std::string_view id, std::string_view channel, const std::string& payload,
                 int fill = 0) {
  return WithChecksum("!AIVDM," + std::to_string(count) + "," + std::to_string(number) + "," + std::string(id) + "," +
                      std::string(channel) + "," + payload + "," + std::to_string(fill));
}

TEST(Joining, MessagesAreJoinedOrCountedIncomplete) {
  struct TCase {
    const char* what;
    std::vector<std::string> sentences;
    std::uint64_t whole, type5, incomplete, badFields;
    std::uint64_t duplicates = 0;
    std::int64_t apartMs = 10;  // between sentences
  };
  // A slot is a sequence id on one channel. When an id is reused, the new first part pushes out
  // the open one, which counts as incomplete, and the next second part completes the newcomer. In
  // the row with a part on the other channel, the second part on B has no first, and the first on
  // A is pushed out: 2 incomplete, while the last first part is still waiting. A missing part
  // costs one count, however many of its message's other parts arrive.
  const TCase cases[] = {
      {"in order", {Part(2, 1, "6", "A", kFirst), Part(2, 2, "6", "A", kSecond, 2)}, 1, 1, 0, 0},
      {"channels written 1 and 2", {Part(2, 1, "6", "1", kFirst), Part(2, 2, "6", "1", kSecond, 2)}, 1, 1, 0, 0},
      {"two interleaved, different sequence ids",
       {Part(2, 1, "6", "A", kFirst), Part(2, 1, "7", "A", kFirst), Part(2, 2, "6", "A", kSecond, 2),
        Part(2, 2, "7", "A", kSecond, 2)},
       2, 2, 0, 0},
      {"the same sequence id on both channels at once",
       {Part(2, 1, "6", "A", kFirst), Part(2, 1, "6", "B", kFirst), Part(2, 2, "6", "B", kSecond, 2),
        Part(2, 2, "6", "A", kSecond, 2)},
       2, 2, 0, 0},
      {"a second part missing, its sequence id reused",
       {Part(2, 1, "6", "A", kFirst), Part(2, 1, "6", "A", kOtherFirst), Part(2, 2, "6", "A", kSecond, 2)}, 1, 1, 1,
       0},
      {"a second part alone", {Part(2, 2, "6", "A", kSecond, 2)}, 0, 0, 1, 0},
      {"a part on the other channel: neither half whole",
       {Part(2, 1, "6", "A", kFirst), Part(2, 2, "6", "B", kSecond, 2), Part(2, 1, "6", "A", kOtherFirst)}, 0, 0, 2,
       0},
      {"a three-part message without its middle, counted once",
       {Part(3, 1, "2", "B", kFirst), Part(3, 3, "2", "B", kSecond)}, 0, 0, 1, 0},
      {"a three-part message without its first, counted once",
       {Part(3, 2, "2", "B", kFirst), Part(3, 3, "2", "B", kSecond)}, 0, 0, 1, 0},
      {"a single part between two halves on another id",
       {Part(2, 1, "6", "A", kFirst), Vdm(PositionReport(1, 240205400)), Part(2, 2, "6", "A", kSecond, 2)}, 2, 1, 0, 0},
      {"a count or number out of range is no AIS sentence",
       {Part(2, 3, "6", "A", kSecond), Part(0, 1, "6", "A", kSecond), Part(12, 1, "6", "A", kSecond)}, 0, 0, 0, 3},
      {"every sentence twice, as a multiplexer fed twice sends it",
       {Part(2, 1, "6", "A", kFirst), Part(2, 1, "6", "A", kFirst), Part(2, 2, "6", "A", kSecond, 2),
        Part(2, 2, "6", "A", kSecond, 2), Vdm(PositionReport(1, 240205400)), Vdm(PositionReport(1, 240205400))},
       2, 1, 0, 0, 3},
      {"the same message again after another on its slot is no repeat",
       {Part(2, 1, "6", "A", kFirst), Part(2, 2, "6", "A", kSecond, 2), Part(2, 1, "6", "A", kOtherFirst),
        Part(2, 2, "6", "A", kSecond, 2)},
       2, 2, 0, 0, 0},
      {"the same report again, a station's interval later, is no repeat",
       {Vdm(PositionReport(1, 240205400)), Vdm(PositionReport(1, 240205400))}, 2, 0, 0, 0, 0, 1500},
      {"long range on channel C, joined there",
       {Part(2, 1, "6", "C", kFirst), Part(2, 2, "6", "C", kSecond, 2)}, 1, 1, 0, 0},
  };
  for (const TCase& c : cases) {
    THealthCounter counter(38400);
    std::int64_t atMs = 0;
    for (const std::string& sentence : c.sentences) Feed(counter, sentence, atMs += c.apartMs);
    // Read at the moment of the last sentence, so a part still waiting is not overdue and does not
    // count as incomplete.
    const TAisFigures ais = counter.Figures(atMs).ais;
    EXPECT_EQ(ais.wholeMessages, c.whole) << c.what;
    EXPECT_EQ(ais.byType[5], c.type5) << c.what;
    EXPECT_EQ(ais.incomplete, c.incomplete) << c.what;
    EXPECT_EQ(ais.badFields, c.badFields) << c.what;
    // A repeat is told by content, slot and time: the same report 10 ms later is one, but not 1500
    // ms later, nor once another message has used the slot.
    EXPECT_EQ(ais.duplicates, c.duplicates) << c.what;
    // Each sentence ends up in just one of three places: counted, bad or repeated. With six sent
    // and three repeats, three remain.
    EXPECT_EQ(ais.sentences, c.sentences.size() - c.badFields - c.duplicates) << c.what;
  }
}

TEST(Joining, AMessageLeftOpenCountsIncompleteOnceItsNextPartIsOverdue) {
  THealthCounter counter(38400);
  Feed(counter, Part(2, 1, "6", "A", kFirst), 1000);
  // The limit itself still belongs to the waiting time; one millisecond more makes the part
  // overdue.
  EXPECT_EQ(counter.Figures(1000 + kLongestBetweenFragmentsMs).ais.incomplete, 0u);
  EXPECT_EQ(counter.Figures(1001 + kLongestBetweenFragmentsMs).ais.incomplete, 1u);
  // Replaced by a new message on its sequence id, it still counts once.
  Feed(counter, Part(2, 1, "6", "A", kOtherFirst), 5000);
  // The new first part has only just come, so it is waiting and adds nothing to the count.
  EXPECT_EQ(counter.Figures(5000).ais.incomplete, 1u);
}

}  // namespace
}  // namespace health
