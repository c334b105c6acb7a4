// The receiver health window's session, on the console's loop in place of a
// window's: finding the receiver among several ports, listening, the report
// and what Save writes, and lending the main window's port.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/console/ConsoleLoop.h"
#include "app/healthview/HealthSession.h"
#include "app/sentences/Sentence.h"
#include "tests/support/Pty.h"

namespace {

namespace fs = std::filesystem;
using healthview::TPhase;

// The checksum covers the body alone, without the lead character or the star. The mask keeps it to
// two hex digits, so they and the closing null fit in the four bytes.
std::string Sentence(char lead, const std::string& body) {
  char checksum[4];
  std::snprintf(checksum, sizeof checksum, "%02X", sentences::Checksum(body) & 0xFFu);
  return lead + body + "*" + checksum + "\r\n";
}

// A receiver's second: a ship's position report on each channel and a GPS fix.
std::string ReceiverSecond() {
  return Sentence('!', "AIVDM,1,1,,A,177KQJ5000G?tO`K>RA1wUbN0TKH,0") +
         Sentence('!', "AIVDM,1,1,,B,13u?etPv2;0n:dDPwUM1U1Cb069D,0") +
         Sentence('$', "GPRMC,123519,A,4807.038,N,01131.000,E,000.0,000.0,181226,,,A");
}

// About 190 bytes a second: what a 4800 baud line can carry, so that the
// bytes count as evidence of the rate.
constexpr std::chrono::milliseconds kPaced{1000};

// The name is made from the number, so 7 gives "COM7", while the path is the pseudo-terminal's
// slave end. The tests pass the same numbers that map_ ties to these paths.
listening::TCheckPort PortOf(std::uint16_t n, const testsupport::TPty& pty) {
  return {n, "COM" + std::to_string(n), pty.SlavePath()};
}

class HealthSessionTest : public testing::Test {
protected:
  // Runs the loop until done() holds after a change, or the generous
  // deadline passes.
  bool RunUntil(healthview::THealthSession& session, const std::function<bool()>& done) {
    session.OnChanged = [&] {
      if (done()) loop_.Quit();
    };
    // Ends the loop if the session does not get there, so that a hang becomes a false result and
    // not a stuck run.
    console::TLoopTimer deadline(loop_, [this] { loop_.Quit(); });
    deadline.Start(std::chrono::seconds(60));
    // The loop is entered only if the condition is not yet met, because a session that has already
    // arrived might signal no further change. The last done() tells success from the deadline.
    if (!done()) loop_.Run();
    return done();
  }

  console::TConsoleLoop loop_;
  testsupport::TPty silent_;
  testsupport::TPty receiver_;
  testsupport::TPty other_;
  // Must stay below the three terminals: members are built in the order declared, and this one
  // reads their slave paths.
  testsupport::TScopedPortMap map_{testsupport::PortMapText(
      {{3, silent_.SlavePath()}, {7, receiver_.SlavePath()}, {9, other_.SlavePath()}})};
};

TEST_F(HealthSessionTest, FindsTheReceiverAmongSilentPortsListensAndSavesWhatItHeard) {
  // Only COM7 gets data; nothing is written to COM3, so the search has to pass over it.
  testsupport::TRepeatingWriter sending(receiver_, ReceiverSecond(), kPaced);
  std::vector<std::uint16_t> lent;
  int givenBack = 0;
  healthview::THealthSettings settings;
  settings.ports = {PortOf(3, silent_), PortOf(7, receiver_)};
  settings.listenFor = std::chrono::seconds(3);
  // The first callback notes the ports asked for, the second counts how often they are handed
  // back.
  settings.lender = {[&](const std::vector<std::uint16_t>& numbers) { lent = numbers; }, [&] { ++givenBack; }};
  healthview::THealthSession session(loop_, settings);
  session.Start();
  // The request for both ports is made inside Start, before the loop has run.
  EXPECT_EQ(lent, (std::vector<std::uint16_t>{3, 7}));
  EXPECT_NE(session.StateText().find("Searching"), std::string::npos) << session.StateText();

  ASSERT_TRUE(RunUntil(session, [&] { return session.Phase() == TPhase::kEnded; })) << session.StateText();
  EXPECT_EQ(session.Report().port.name, "COM7");
  EXPECT_EQ(session.Report().baud, 4800);
  // Handed back once by the time listening has ended, not once per port.
  EXPECT_EQ(givenBack, 1);
  EXPECT_NE(session.StateText().find("Listened"), std::string::npos) << session.StateText();
  const std::string text = session.ReportText();
  EXPECT_NE(text.find("COM7"), std::string::npos) << text;
  EXPECT_EQ(text.find("Ctrl+C"), std::string::npos) << text;
  EXPECT_FALSE(session.Pictures(1000, 520).items.empty());

  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("dozedodur-save-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string base = (folder / session.SaveName()).string();
  EXPECT_NE(session.SaveName().find("COM7"), std::string::npos);
  // Save takes a path without an extension and adds .json, .nmea, .txt and .svg to it.
  session.Save(base);
  std::stringstream json;
  json << std::ifstream(base + ".json").rdbuf();
  EXPECT_EQ(json.str(), session.ReportJson() + "\n");
  std::stringstream heard;
  heard << std::ifstream(base + ".nmea").rdbuf();
  // Each line as it came, with the time it came.
  EXPECT_NE(heard.str().find("\\c:"), std::string::npos);
  EXPECT_NE(heard.str().find("!AIVDM,1,1,,B,13u?etPv2;0n:dDPwUM1U1Cb069D,0"), std::string::npos);
  EXPECT_TRUE(fs::exists(base + ".txt") && fs::exists(base + ".svg"));
  // No file ending in .part may remain once Save has returned.
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_NE(entry.path().extension(), ".part") << entry.path();
  fs::remove_all(folder);
}

TEST_F(HealthSessionTest, SeveralPortsWithARateAreTheUsersToChooseFrom) {
  testsupport::TRepeatingWriter first(receiver_, ReceiverSecond(), kPaced);
  testsupport::TRepeatingWriter second(other_, ReceiverSecond(), kPaced);
  healthview::THealthSettings settings;
  settings.ports = {PortOf(7, receiver_), PortOf(9, other_)};
  healthview::THealthSession session(loop_, settings);
  session.Start();
  // With two ports giving a rate the session waits at the choice and does not pick one by itself.
  ASSERT_TRUE(RunUntil(session, [&] { return session.Phase() == TPhase::kChoosing; })) << session.StateText();
  ASSERT_EQ(session.Candidates().size(), 2u);
  EXPECT_NE(session.Candidates()[1].find("COM9"), std::string::npos);
  EXPECT_NE(session.Candidates()[1].find("4800 baud"), std::string::npos);

  // The index is that of Candidates(), so 1 is COM9, the second port in the settings.
  session.Choose(1);
  // A report text is available while listening still goes on, so this waits for the text and not
  // for the end.
  ASSERT_TRUE(RunUntil(session, [&] { return !session.ReportText().empty(); })) << session.StateText();
  EXPECT_EQ(session.Report().port.name, "COM9");
  EXPECT_EQ(session.Phase(), TPhase::kListening);
  // Stop takes effect within the call: the phase and the report show the end without another turn
  // of the loop.
  session.Stop();
  EXPECT_EQ(session.Phase(), TPhase::kEnded);
  EXPECT_EQ(session.Report().end, report::THealthEnd::kStopped);
  EXPECT_NE(session.ReportText().find("stopped early"), std::string::npos) << session.ReportText();
}

TEST_F(HealthSessionTest, NoReceiverTellsEachPortsOutcomeWithItsAdvice) {
  healthview::THealthSettings settings;
  settings.ports = {PortOf(3, silent_)};
  healthview::THealthSession session(loop_, settings);
  session.Start();
  ASSERT_TRUE(RunUntil(session, [&] { return session.Phase() == TPhase::kNotFound; })) << session.StateText();
  EXPECT_NE(session.NotFoundText().find("COM3 is silent"), std::string::npos) << session.NotFoundText();
  EXPECT_NE(session.NotFoundText().find("is the receiver on"), std::string::npos);
  EXPECT_TRUE(session.ReportText().empty());
  // With no report there is nothing to write, and Save says so by throwing.
  EXPECT_THROW(session.Save((fs::temp_directory_path() / "dozedodur-nothing").string()), std::runtime_error);

  // An empty port list is settled inside Start, so this session needs no run of the loop.
  healthview::THealthSession none(loop_, {});
  none.Start();
  EXPECT_EQ(none.Phase(), TPhase::kNotFound);
  EXPECT_NE(none.NotFoundText().find("No serial port was found"), std::string::npos);
}

}  // namespace
