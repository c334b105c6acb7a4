#pragma once
// Judges an installation from what was heard while listening: a verdict and
// one line of advice per finding, in the user's words. All the advice the
// health check gives is written here, the two failures found before
// listening included.
#include <string>
#include <vector>

#include "app/health/HealthFigures.h"

namespace health {

enum class TVerdict {
  kWorking,
  kWorkingWithFindings,
  kNotWorking,    // no AIS message over a long enough listening, none readable, or the receiver stopped sending
  kNotEnoughYet,  // too little heard to judge: listen longer ("not-enough-yet" says how long)
};

struct TFinding {
  std::string code;    // stable, e.g. "bad-checksums"
  std::string advice;  // one line in the user's words
  // A fault makes the verdict "with findings"; a note (no GPS sentence, not
  // enough heard yet) is told but judges nothing.
  bool fault = true;
};

struct TAssessment {
  TVerdict verdict = TVerdict::kNotEnoughYet;
  std::vector<TFinding> findings;
};

TAssessment Assess(const THealthFigures& figures);

// Decided by the rate search before listening: not a byte came at all, or
// bytes came but no NMEA at any rate tried.
TFinding NoBytesFinding();
TFinding NoNmeaFinding();

}  // namespace health
