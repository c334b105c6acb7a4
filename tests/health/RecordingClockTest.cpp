// Time read from a recording: tag blocks, else the GPS's times of day, else
// none; never going back, past midnight too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/health/RecordingClock.h"

namespace health {
namespace {

// Both readers get the same line and work independently, so a GPS sentence behind a tag block
// gives both times: milliseconds of the epoch and milliseconds since midnight.
TEST(RecordingClock, TimesAreReadFromTagBlocksAndGpsSentences) {
  struct TCase {
    std::string line;
    std::optional<std::int64_t> tagMs, gpsMs;
  };
  // A ten-digit c: value is seconds and is multiplied by 1000; a thirteen-digit one is kept as
  // milliseconds. GPS 123519 is 12 h, 35 min and 19 s, which is 45319 s or 45319000 ms. Hour 24
  // with minute 60, a time of only four digits and an empty field all give nullopt, not a rounded
  // or zero time.
  const TCase cases[] = {
      {"\\c:1766041200*5A\\!AIVDM,1,1,,A,13U4vF0P001d,0*00", 1766041200000, std::nullopt},
      {"\\s:r003669945,c:1766041200123*7F\\!AIVDM,1,1,,A,1,0*00", 1766041200123, std::nullopt},
      {"\\s:r003669945*1F\\!AIVDM,1,1,,A,1,0*00", std::nullopt, std::nullopt},
      {"\\c:17660x1200*5A\\!AIVDM", std::nullopt, std::nullopt},
      {"\\c:1766041200*5A", std::nullopt, std::nullopt},  // not closed
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A", std::nullopt, 45319000},
      {"$GPGGA,235959.5,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", std::nullopt, 86399500},
      {"$GNRMC,000000.123,A,4807.038,N,01131.000,E,,,230394,,,A*00", std::nullopt, 123},
      {"\\c:1766041200*5A\\$GPGGA,120000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", 1766041200000,
       43200000},
      {"$GPGGA,,,,,,0,00,,,M,,M,,*66", std::nullopt, std::nullopt},
      {"$GPRMC,246000,A,4807.038,N*00", std::nullopt, std::nullopt},
      {"$GPRMC,1200,A*00", std::nullopt, std::nullopt},
      {"$GPGSV,3,1,11,03,03,111,00*00", std::nullopt, std::nullopt},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(TagBlockTimeMs(c.line), c.tagMs) << c.line;
    EXPECT_EQ(GpsTimeOfDayMs(c.line), c.gpsMs) << c.line;
  }
}

TEST(RecordingClock, TheRecordingsTimeIsTagBlocksElseGpsElseNone) {
  const auto timeOf = [](std::vector<std::string> lines) {
    TRecordingTimeFinder finder;
    for (const std::string& line : lines) finder.Line(line);
    return finder.Time();
  };
  const std::string tagged = "\\c:1766041200*5A\\!AIVDM,1,1,,A,1,0*00";
  const std::string rmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";
  const std::string ais = "!AIVDM,1,1,,A,13U4vF0P001d,0*00";
  // The tag block comes second here and still decides: a GPS time seen earlier does not settle the
  // kind.
  EXPECT_EQ(timeOf({rmc, tagged}), TRecordingTime::kTagBlocks);
  EXPECT_EQ(timeOf({ais, rmc}), TRecordingTime::kGpsTimes);
  EXPECT_EQ(timeOf({ais, ais}), TRecordingTime::kNone);
}

TEST(RecordingClock, TimeRunsFromTheFirstNeverBackAndPastMidnight) {
  // The first time read becomes zero, and a line without a time gets the value of the line before.
  TRecordingClock gps(TRecordingTime::kGpsTimes);
  EXPECT_EQ(gps.At("!AIVDM,before any time"), 0);
  EXPECT_EQ(gps.At("$GPRMC,235930,A*00"), 0);
  EXPECT_EQ(gps.At("!AIVDM,between"), 0);
  EXPECT_EQ(gps.At("$GPRMC,235959,A*00"), 29'000);
  // 23:59:30 is 86370 s into its day. 00:00:10 counts as 86410 s, one day further on, so 40 s have
  // passed.
  EXPECT_EQ(gps.At("$GPRMC,000010,A*00"), 40'000);  // past midnight
  // Five seconds back must not pass for another midnight, which would add almost a whole day.
  EXPECT_EQ(gps.At("$GPRMC,000005,A*00"), 40'000);  // a step back is held
  EXPECT_EQ(gps.At("!AIVDM,after"), 40'000);

  TRecordingClock tags(TRecordingTime::kTagBlocks);
  EXPECT_EQ(tags.At("\\c:1766041200*5A\\!AIVDM"), 0);
  EXPECT_EQ(tags.At("$GPRMC,120000,A*00"), 0);  // GPS times are not this recording's time
  EXPECT_EQ(tags.At("\\c:1766041290*5A\\!AIVDM"), 90'000);

  TRecordingClock none(TRecordingTime::kNone);
  EXPECT_EQ(none.At("\\c:1766041290*5A\\!AIVDM"), 0);
}

}  // namespace
}  // namespace health
