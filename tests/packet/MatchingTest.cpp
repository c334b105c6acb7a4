// The main window's two detectors on a port fed by plain calls: the worked
// examples, the order rules between the detectors, and batch splits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/packet/PacketTestSupport.h"

namespace packettest {
namespace {

// Eighteen bytes. Unqualified uses inside this unnamed namespace find this constant before the
// support header's kPais, which has the same value.
const std::string kPais = "!PAIS,BAUD,38400\r\n";
// Begins with gprmc's whole start string and holds no '!', so baud cannot begin a match inside it.
const std::string kRmc = "$GPRMC,000000,V,,,,,,,,,,N*53\r\n";

// Each batch is one Feed call, so where the batches are cut is part of the case. The expected list
// covers both detectors together, which makes their relative order part of the check too.
struct TStreamCase {
  const char* legend;
  std::vector<std::string> batches;
  std::vector<TEvent> expected;
};

class MainWindowStream : public ::testing::TestWithParam<TStreamCase> {};

// The whole event list is compared, so a surplus packet or a time-out fails a case just as a
// missing packet does. Rows that expect an empty list rely on this.
TEST_P(MainWindowStream, DeliversThePacketsOfTheWorkedExamples) {
  TForm form;
  form.AddMainDetectors();
  form.port->SetOpen(true);
  for (const auto& b : GetParam().batches) Feed(*form.port, b);
  EXPECT_EQ(form.events, GetParam().expected) << GetParam().legend;
}

// Order matters twice here. Baud was added first, so with kRmc + kPais in one batch it finds its
// packet and the RMC bytes ahead of it are gone before gprmc could have them; in two batches both
// packets arrive. In the last row baud is already collecting, so the CR LF of the first kRmc ends
// baud's packet and only the second kRmc reaches gprmc. Test names are built from the index
// because gtest allows only letters, digits and underscores in them; the legend shows up in the
// failure message instead.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, MainWindowStream,
    ::testing::Values(
        TStreamCase{"bytes before the packet go with it", {"xx" + kPais}, {{"baud", "packet", kPais}}},
        TStreamCase{"false start, no packet", {"xx!PAIS,BAX,1\r\n"}, {}},
        TStreamCase{"overlap: the packet begins at the second '!'", {"!!PAIS,BAUD,1\r\n"},
                    {{"baud", "packet", "!PAIS,BAUD,1\r\n"}}},
        TStreamCase{"end string split across batches", {"!PAIS,BAUD,38400\r", "\n" + kRmc},
                    {{"baud", "packet", kPais}, {"gprmc", "packet", kRmc}}},
        TStreamCase{"start string split across batches", {"!PA", "IS,BAUD,38400\r\n"}, {{"baud", "packet", kPais}}},
        TStreamCase{"letter case is delivered as received", {"!pais,Baud,38400\r\n"},
                    {{"baud", "packet", "!pais,Baud,38400\r\n"}}},
        TStreamCase{"CR CR LF ends at the LF", {"!PAIS,BAUD,1\r\r\n"}, {{"baud", "packet", "!PAIS,BAUD,1\r\r\n"}}},
        TStreamCase{"CR then another byte goes on collecting", {"!PAIS,BAUD,1\rx\r\n"},
                    {{"baud", "packet", "!PAIS,BAUD,1\rx\r\n"}}},
        TStreamCase{"the start string alone before CR LF", {"!PAIS,BAUD\r\n"}, {{"baud", "packet", "!PAIS,BAUD\r\n"}}},
        TStreamCase{"RMC then PAIS in one batch: the first detector wins the batch", {kRmc + kPais},
                    {{"baud", "packet", kPais}}},
        TStreamCase{"PAIS then RMC in one batch: both, in stream order", {kPais + kRmc},
                    {{"baud", "packet", kPais}, {"gprmc", "packet", kRmc}}},
        TStreamCase{"two packets of one detector in one batch", {kPais + "junk" + kPais},
                    {{"baud", "packet", kPais}, {"baud", "packet", kPais}}},
        TStreamCase{"RMC in separate batches is seen", {kRmc, kPais}, {{"gprmc", "packet", kRmc}, {"baud", "packet", kPais}}},
        TStreamCase{"while one collects the other gets nothing; after it, what follows",
                    {"!PAIS,BAUD,1 " + kRmc + kRmc}, {{"baud", "packet", "!PAIS,BAUD,1 " + kRmc}, {"gprmc", "packet", kRmc}}}),
    [](const auto& row) { return "case" + std::to_string(row.index); });

// A plain TEST may reuse the fixture's name, as the parameterized cases register under
// WorkedExamples/MainWindowStream.
TEST(MainWindowStream, BytesNoDetectorWantsAreDropped) {
  TForm form;
  form.AddMainDetectors();
  form.port->SetOpen(true);
  // Only the '!' agrees with a start string; the 'A' after it breaks the match, and no later byte
  // is '!' or '$'. Nothing is worth keeping, so the storage goes as well as the length.
  Feed(*form.port, "!AIVDM,1,1,,A,15M67FC000G?ufbE`FepT@3n00Sa,0*5C\r\n");
  EXPECT_EQ(form.Manager()->BufferLength(), 0);
  EXPECT_EQ(form.Manager()->BufferCapacity(), 0);
  Feed(*form.port, "!PAIS,BA");  // a partial match keeps its bytes
  EXPECT_EQ(form.Manager()->BufferLength(), 8);
  // With both detectors disabled nobody can complete the eight kept bytes, so neither they nor the
  // new batch may stay in the buffer.
  form.baud->SetEnabled(false);
  form.gprmc->SetEnabled(false);
  Feed(*form.port, kPais);
  EXPECT_TRUE(form.events.empty());
  EXPECT_EQ(form.Manager()->BufferLength(), 0);
}

// One detector sees the same packets however the stream is cut in two.
TEST(BatchSplit, EveryCutGivesTheSamePackets) {
  // Holds three packets: "!PAIS,BAUD,1" ending in CR CR LF, "!pais,baud" in lower case, and
  // "!PAIS,BAUD,2" with a lone CR before its real end. Around them lie a doubled '!', an RMC
  // sentence nobody listens for, a false start running straight into a true one, and an unfinished
  // "!PA" at the end.
  const std::string stream = "x!!PAIS,BAUD,1\r\r\n!pais,baud\r\n$GPRMC,000000\r\n!PAIS,BAX!PAIS,BAUD,2\rz\r\n!PA";
  std::vector<TEvent> whole;
  {
    TForm form;
    auto* d = form.AddDetector("baud");
    ConfigureMainDetector(*d, "!PAIS,BAUD");
    d->SetEnabled(true);
    form.port->SetOpen(true);
    Feed(*form.port, stream);
    whole = form.events;
  }
  // Without this check an empty or short reference would let every cut agree with a wrong result.
  ASSERT_EQ(whole.size(), 3u);
  // Runs from 1 to size - 1, so both parts are never empty. Each cut gets a new form, because the
  // unfinished "!PA" would otherwise carry over into the next round.
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    TForm form;
    auto* d = form.AddDetector("baud");
    ConfigureMainDetector(*d, "!PAIS,BAUD");
    d->SetEnabled(true);
    form.port->SetOpen(true);
    Feed(*form.port, stream.substr(0, cut));
    Feed(*form.port, stream.substr(cut));
    EXPECT_EQ(form.events, whole) << "cut at " << cut;
  }
}

// Settings other than the main window's, one row each.
struct TModeCase {
  const char* legend;
  packet::TPacketStartCond start;
  const char* startString;
  packet::TPacketEndSet end;
  const char* endString;
  int packetSize;
  bool includeStrings;
  bool ignoreCase;
  // A std::string, since one row contains a NUL byte; that row gives the length 4 explicitly, as a
  // plain literal would be cut at the NUL.
  std::string stream;
  // Expected from OnPacket and OnStringPacket alike.
  std::vector<std::string> packets;
};

class DetectorModes : public ::testing::TestWithParam<TModeCase> {};

// AddDetector already records OnStringPacket, so OnPacket is recorded here separately and both
// must deliver the same bytes. All settings are made while the detector is still disabled, because
// a start string is checked when the detector is armed.
TEST_P(DetectorModes, Delivers) {
  const auto& c = GetParam();
  TForm form;
  auto* d = form.AddDetector("d");
  std::vector<std::string> sizes;
  d->OnPacket = [&](port::TComponent*, const std::uint8_t* data, int size) {
    // Built from pointer and size, so a NUL inside the packet does not shorten it.
    sizes.emplace_back(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
  };
  d->SetStartCond(c.start);
  d->SetStartString(c.startString);
  d->SetEndCond(c.end);
  d->SetEndString(c.endString);
  d->SetPacketSize(c.packetSize);
  d->SetIncludeStrings(c.includeStrings);
  d->SetIgnoreCase(c.ignoreCase);
  d->SetEnabled(true);
  form.port->SetOpen(true);
  Feed(*form.port, c.stream);
  std::vector<std::string> got;
  for (const auto& e : form.events) got.push_back(e.data);
  EXPECT_EQ(got, c.packets) << c.legend;
  EXPECT_EQ(sizes, c.packets) << c.legend << " (OnPacket)";
}

using packet::ecPacketSize;
using packet::ecString;
using packet::scAnyData;
using packet::scString;

// The packet size counts from the first byte of the start string, even when strings are stripped:
// "AB" with size 4 on "ABCDEF" collects "ABCD" and delivers "CD". At least one byte follows the
// start string, so size 2 gives "ABC". When one byte satisfies both ends, the count wins and the
// end string is not stripped: "SxE" with size 3 gives "xE". With any data in fours, "abcdefghij"
// gives two packets and "ij" stays short of a third.
INSTANTIATE_TEST_SUITE_P(
    Table, DetectorModes,
    ::testing::Values(
        TModeCase{"strings stripped", scString, "!PAIS,BAUD", {ecString}, "\r\n", 0, false, true,
                  "!PAIS,BAUD,38400\r\n", {",38400"}},
        TModeCase{"no end condition: the start string alone", scString, "AB", {}, "", 0, true, true, "xABxAB",
                  {"AB", "AB"}},
        TModeCase{"no end condition, strings stripped: zero bytes", scString, "AB", {}, "", 0, false, true, "AB",
                  {""}},
        TModeCase{"size equal to the start string: start plus one byte", scString, "AB", {ecPacketSize}, "", 2,
                  true, true, "ABCD", {"ABC"}},
        TModeCase{"size, strings stripped: the start string is not counted out", scString, "AB", {ecPacketSize},
                  "", 4, false, true, "ABCDEF", {"CD"}},
        TModeCase{"a byte ending both ends by count; the end string stays", scString, "S", {ecString, ecPacketSize},
                  "E", 3, false, true, "SxE", {"xE"}},
        TModeCase{"both conditions: the end string first", scString, "S", {ecString, ecPacketSize}, "E", 9, false,
                  true, "SxEyy", {"x"}},
        TModeCase{"wildcards in the start string", scString, "$GP???,000000", {ecString}, "\r\n", 0, true, true,
                  "$GPRMC,000000\r\n$GPXYZ,000000\r\n$GPRMC,000001\r\n", {"$GPRMC,000000\r\n", "$GPXYZ,000000\r\n"}},
        TModeCase{"an escaped question mark is literal", scString, "a\\?", {ecPacketSize}, "", 3, true, true,
                  "aXb a?c", {"a?c"}},
        TModeCase{"escaped letter folds", scString, "\\a", {ecPacketSize}, "", 2, true, true, "xa1A2", {"a1", "A2"}},
        TModeCase{"case kept when IgnoreCase is off", scString, "ab", {ecPacketSize}, "", 3, true, false, "AB1ab2",
                  {"ab2"}},
        TModeCase{"any data counted in fours", scAnyData, "", {ecPacketSize}, "", 4, true, true, "abcdefghij",
                  {"abcd", "efgh"}},
        TModeCase{"any data up to an end string", scAnyData, "", {ecString}, ";", 0, true, true, "ab;c;;",
                  {"ab;", "c;", ";"}},
        TModeCase{"NUL and high bytes pass through", scString, "\x01", {ecPacketSize}, "", 4,
                  true, true, std::string("\x01\0\xff\x80", 4), {std::string("\x01\0\xff\x80", 4)}},
        TModeCase{"end string with a wildcard", scString, "<", {ecString}, "?>", 0, true, true, "<a>>", {"<a>"}}),
    [](const auto& row) { return "row" + std::to_string(row.index); });

}  // namespace
}  // namespace packettest
