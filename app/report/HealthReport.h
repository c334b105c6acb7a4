#pragma once
// The health check's report (--health): what the line, AIS and GPS showed
// while the check listened, the verdict and one line of advice per finding;
// as text for a person, or with --json as one object on one line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/listening/CheckPort.h"
#include "app/health/Assessment.h"
#include "app/health/HealthFigures.h"
#include "app/health/RecordingClock.h"

namespace report {

// How the listening stands or ended.
enum class THealthEnd {
  kListening,   // the report drawn while listening
  kTimeUp,      // --for has passed
  kStopped,     // Ctrl+C and the like, after the rate was found
  kDeviceGone,  // after the rate was found
  kSilent,      // the rate search heard not a byte
  kNoNmea,      // the rate search heard bytes, but no NMEA at any rate tried
};

struct THealthReport {
  listening::TCheckPort port;
  std::vector<int> rates;  // those the search tried, in order
  // The search: the rate proven (0: none), how long it took and with how
  // many sentences.
  int baud = 0;
  std::int64_t searchMs = 0;
  int proofSentences = 0;
  std::int64_t forMs = 0;  // --for
  THealthEnd end = THealthEnd::kListening;
  // How the listening is ended early where the report is shown.
  std::string endsEarly = "Ctrl+C ends early";
  std::optional<health::THealthFigures> figures;  // from the proof on
  health::TAssessment assessment;  // the reach's notes among the findings
  // The reach: the own position given (not the GPS's), and the antenna's
  // height when given, with the radio horizon it makes.
  bool positionGiven = false;
  std::optional<double> antennaMetres;
  std::optional<double> horizonNm;
  std::optional<double> shareOfHorizon;
  // The minute lines in block characters; ASCII where they cannot show.
  bool blockCharacters = false;
  // --from: the recording read instead of a port, and the time it gave.
  std::optional<health::TRecordingTime> recordingTime;
};

std::string HealthReportText(const THealthReport& report);
std::string HealthReportJson(const THealthReport& report);

// "working", "working, with findings", ...
const char* VerdictText(health::TVerdict verdict);

}  // namespace report
