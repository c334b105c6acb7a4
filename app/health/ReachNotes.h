#pragma once
// What the reach says about the antenna, as notes: reach alone never makes
// a fault. The advice for the reach is written here.
#include <optional>
#include <vector>

#include "app/health/Assessment.h"
#include "app/health/Reach.h"

namespace health {

// Radio horizon with the usual refraction (4/3 earth) between antennas
// receiverMetres and stationMetres above the water, in nautical miles.
double RadioHorizonNm(double receiverMetres, double stationMetres);

struct TReachJudgement {
  std::optional<double> horizonNm;       // to a class A ship, with the antenna's height given
  std::optional<double> shareOfHorizon;  // the farthest class A ship's distance / horizonNm
  std::vector<TFinding> notes;           // never faults
};

// antennaMetres: the receiver's antenna above the water, when given.
TReachJudgement JudgeReach(const TReachFigures& reach, std::optional<double> antennaMetres);

}  // namespace health
