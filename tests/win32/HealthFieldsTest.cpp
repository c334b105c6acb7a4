// The health window's two fields as typed: what each takes, and what it
// refuses with the field's name.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/win32/HealthFields.h"

namespace {

using std::chrono::seconds;

// Typed minutes come back as whole seconds: "0.2" is 0.2 × 60 = 12. "0.001" would be 0.06 s, yet
// one second is expected, while a typed "0" is refused. The day itself, 1440, is still taken.
TEST(HealthFields, ListeningMinutesTakeDecimalsUpToADay) {
  const struct {
    const char* typed;
    std::optional<seconds> listens;  // none: refused
  } cases[] = {
      {"10", seconds(600)},       {"0.2", seconds(12)},  {" 1440 ", seconds(86400)}, {"0.001", seconds(1)},
      {"1440.5", std::nullopt},   {"0", std::nullopt},   {"-1", std::nullopt},        {"", std::nullopt},
      {"ten", std::nullopt},      {"1e2", std::nullopt}, {"10 min", std::nullopt},
  };
  for (const auto& c : cases) {
    if (c.listens) {
      EXPECT_EQ(win32::ParseListeningMinutes(c.typed), *c.listens) << c.typed;
      continue;
    }
    // Only std::invalid_argument counts as a refusal; another exception type leaves the loop and
    // fails the test with the later cases unread.
    try {
      win32::ParseListeningMinutes(c.typed);
      ADD_FAILURE() << "\"" << c.typed << "\" was taken";
    } catch (const std::invalid_argument& refused) {
      // rfind from position 0 matches only at the very start, so the message must open with the
      // field's name; its remaining words are free.
      EXPECT_EQ(std::string(refused.what()).rfind("Listening time takes minutes", 0), 0u) << refused.what();
    }
  }
}

TEST(HealthFields, AntennaHeightIsOptionalAndBelievable) {
  const struct {
    const char* typed;
    // Needed beside metres, since an empty or blank field is taken and gives no height: an empty
    // optional cannot also stand for a refusal, as it does for the minutes.
    bool taken;
    std::optional<double> metres;
  } cases[] = {
      {"", true, std::nullopt},  {"  ", true, std::nullopt}, {"15", true, 15.0}, {"2.5", true, 2.5},
      {"1000", true, 1000.0},    {"1000.1", false, {}},      {"0", false, {}},   {"-3", false, {}},
      {"15 m", false, {}},
  };
  for (const auto& c : cases) {
    if (c.taken) {
      EXPECT_EQ(win32::ParseAntennaMetres(c.typed), c.metres) << c.typed;
      continue;
    }
    try {
      win32::ParseAntennaMetres(c.typed);
      ADD_FAILURE() << "\"" << c.typed << "\" was taken";
    } catch (const std::invalid_argument& refused) {
      EXPECT_EQ(std::string(refused.what()).rfind("Antenna height takes", 0), 0u) << refused.what();
    }
  }
}

}  // namespace
