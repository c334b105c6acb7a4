// The health check's exit codes by verdict and end, and the wrapping that
// lets a report be drawn again in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "app/console/ExitCodes.h"
#include "app/console/HealthExit.h"
#include "app/report/HealthReport.h"
#include "app/console/ScreenRegion.h"

namespace console {
namespace {

using health::TVerdict;

TEST(HealthExitCode, ByVerdictUnlessTheSearchFailedOrTheDeviceWent) {
  struct TCase {
    report::THealthEnd end;
    TVerdict verdict;
    int code;
  };
  const TCase cases[] = {
      {report::THealthEnd::kTimeUp, TVerdict::kWorking, kExitVerdict},
      {report::THealthEnd::kTimeUp, TVerdict::kWorkingWithFindings, 10},
      {report::THealthEnd::kTimeUp, TVerdict::kNotWorking, 11},
      {report::THealthEnd::kTimeUp, TVerdict::kNotEnoughYet, 12},
      // Stopped early: judged on what was heard.
      {report::THealthEnd::kStopped, TVerdict::kWorkingWithFindings, 10},
      {report::THealthEnd::kStopped, TVerdict::kNotEnoughYet, 12},
      // The search's failures and a device gone keep their own codes.
      {report::THealthEnd::kSilent, TVerdict::kNotWorking, kExitSilentLine},
      {report::THealthEnd::kNoNmea, TVerdict::kNotWorking, kExitNoNmea},
      {report::THealthEnd::kDeviceGone, TVerdict::kWorking, kExitDeviceGone},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(HealthExitCode(c.end, c.verdict), c.code)
        << "end " << static_cast<int>(c.end) << ", verdict " << report::VerdictText(c.verdict);
}

// The rows a wrapped text takes on a terminal of that width: each line
// must fit, or going back up over it would miss rows.
TEST(WrapToColumns, EveryLineFitsAndNoWordIsLost) {
  const std::string advice =
      "  - 12 sentences (3%) arrived damaged: check the wiring and that ground (pin 5) is connected; a USB serial "
      "adapter may fail at this speed, so try another.\n";
  const std::string unbroken = std::string(100, 'x') + "\n";
  for (const int columns : {20, 40, 80, 200}) {
    for (const std::string& text : {advice, unbroken, std::string("short\n\n")}) {
      const std::string wrapped = WrapToColumns(text, columns);
      std::istringstream lines(wrapped);
      std::string words, line;
      while (std::getline(lines, line)) {
        EXPECT_LT(line.size(), static_cast<std::size_t>(columns)) << line;
        words += line;
      }
      std::string expected = text;
      for (std::string* t : {&words, &expected}) t->erase(std::remove_if(t->begin(), t->end(), isspace), t->end());
      EXPECT_EQ(words, expected) << columns << " columns";
      EXPECT_EQ(wrapped.back(), '\n');
    }
  }
  // Continued lines are indented under the advice they belong to.
  EXPECT_EQ(WrapToColumns("  - one two three\n", 12), "  - one two\n    three\n");
}

}  // namespace
}  // namespace console
