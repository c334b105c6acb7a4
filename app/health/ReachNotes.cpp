/*
 * Turns the reach figures into advice about the antenna. JudgeReach needs an own position before
 * anything can be measured; it then makes two separate comparisons, the farthest class A ship
 * against the radio horizon and each direction against the others. Both add to the same judgement,
 * and both stay silent when too few ships or sectors were heard to tell.
 */
#include "app/health/ReachNotes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/health/AssessmentRules.h"

namespace health {

namespace {

std::string Nm(double distance) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f nm", distance);
  return text;
}

// Sector 1 gives "030". The largest is 330, so the padding length cannot go below zero.
std::string Bearing(std::size_t sector) {
  const std::string degrees = std::to_string(sector * 360 / kSectors);
  return std::string(3 - degrees.size(), '0') + degrees;
}

// The farther of the two classes, or nothing when the sector has neither.
std::optional<double> FarthestShip(const TSectorReach& sector) {
  std::optional<double> farthest;
  for (const auto& kind : {sector.classA, sector.classB})
    if (kind && (!farthest || kind->distanceNm > *farthest)) farthest = kind->distanceNm;
  return farthest;
}

std::size_t SectorsWithShips(const TReachFigures& reach) {
  return static_cast<std::size_t>(
      std::count_if(reach.sectors.begin(), reach.sectors.end(), [](const TSectorReach& s) { return s.ships > 0; }));
}

// The share is filled in as soon as it can be worked out; only the note waits for enough ships in
// enough sectors, since a few ships on one side say little about the antenna.
void JudgeAgainstHorizon(const TReachFigures& reach, TReachJudgement& judgement) {
  const TKindReach& classA = reach.kinds[static_cast<std::size_t>(TReachKind::kClassA)];
  if (!judgement.horizonNm || !classA.farthest) return;
  judgement.shareOfHorizon = classA.farthest->distanceNm / *judgement.horizonNm;
  if (classA.stations < kFewestShipsForReach || SectorsWithShips(reach) < kFewestSectorsForReach) return;
  if (*judgement.shareOfHorizon >= kShortReachShare) return;
  judgement.notes.push_back(
      {"reach-short",
       "The farthest class A ship is " + Nm(classA.farthest->distanceNm) + " away, " +
           std::to_string(std::lround(*judgement.shareOfHorizon * 100)) + "% of the radio horizon (" +
           Nm(*judgement.horizonNm) +
           "): mount the antenna higher and clear of metal, and check the cable, its connectors and any splitter.",
       false});
}

// Each sector is measured against the middle distance of the sectors compared, so one very far or
// very near sector hardly moves the yardstick.
void JudgeSectors(const TReachFigures& reach, TReachJudgement& judgement) {
  std::vector<std::pair<std::size_t, double>> compared;
  for (std::size_t i = 0; i < kSectors; ++i)
    if (const auto farthest = FarthestShip(reach.sectors[i]); farthest && reach.sectors[i].ships >= kFewestShipsInSector)
      compared.emplace_back(i, *farthest);
  if (compared.size() < kFewestSectorsToCompare) return;
  std::vector<double> distances;
  for (const auto& [sector, distance] : compared) distances.push_back(distance);
  // Only the middle element needs its sorted place; of an even number the upper middle is taken,
  // so 5, 10, 20 and 30 give 20. The reordering is done on a copy of the distances, which leaves
  // `compared` in sector order for the bearings in the note.
  std::nth_element(distances.begin(), distances.begin() + static_cast<std::ptrdiff_t>(distances.size() / 2),
                   distances.end());
  const double middle = distances[distances.size() / 2];
  std::string shortSectors;
  for (const auto& [sector, distance] : compared)
    if (distance < middle * kShortSectorShare) shortSectors += (shortSectors.empty() ? "" : ", ") + Bearing(sector);
  if (shortSectors.empty()) return;
  judgement.notes.push_back(
      {"sector-short",
       "Ships are heard much less far towards " + shortSectors + " degrees than elsewhere (" + Nm(middle) +
           "): something may block the antenna that way, such as a mast, a building or metal close by.",
       false});
}

}  // namespace

// Heights of 9 m and 25 m give 2.23 * (3 + 5) = 17.84 nm. Neither height may be negative.
double RadioHorizonNm(double receiverMetres, double stationMetres) {
  return 2.23 * (std::sqrt(receiverMetres) + std::sqrt(stationMetres));
}

TReachJudgement JudgeReach(const TReachFigures& reach, std::optional<double> antennaMetres) {
  TReachJudgement judgement;
  if (!reach.ownPosition) {
    judgement.notes.push_back({"reach-not-measured",
                               "The reach is not measured: no GPS fix came and no --position was given.", false});
    return judgement;
  }
  // Without the antenna's height the horizon stays empty and its comparison is skipped, but the
  // sectors are still compared with one another.
  if (antennaMetres) judgement.horizonNm = RadioHorizonNm(*antennaMetres, kClassAAntennaMetres);
  JudgeAgainstHorizon(reach, judgement);
  JudgeSectors(reach, judgement);
  return judgement;
}

}  // namespace health
