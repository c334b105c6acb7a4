#pragma once
// The thresholds the assessment judges by, each with why.
#include <cstddef>
#include <cstdint>

namespace health {

// The shortest listening after which silence means something: aids to
// navigation and ships at anchor send every 3 minutes, class B ships every
// 30 s, base stations every 10 s; in 3 minutes each has had its turn.
inline constexpr std::int64_t kShortestJudgementMs = 3 * 60 * 1000;
// Rates (how full the line is) are read over at least this long, so that a
// burst right after the start does not look like a busy line.
inline constexpr std::int64_t kShortestForRatesMs = 30 * 1000;
// A line at this share of its capacity is nearly full: receivers queue
// their messages and drop them when the queue overflows, which starts well
// before the line is quite full.
inline constexpr double kNearlyFull = 0.7;
// A sound line damages far fewer than one sentence in fifty; a few damaged
// lines (plugging in, one burst of noise) are no fault.
inline constexpr double kMostBadChecksumShare = 0.02;
inline constexpr std::uint64_t kFewestBadChecksums = 3;
// Multi-part messages come back to back, so losing one part in twenty
// means bytes are being lost, not that a station faded; one alone is chance.
inline constexpr double kMostIncompleteShare = 0.05;
inline constexpr std::uint64_t kFewestIncomplete = 2;
// A receiver's two channels each carry about half the traffic: twenty
// sentences all on one of them happen by chance once in half a million.
inline constexpr std::uint64_t kFewestForOneChannel = 20;
// A GPS sends its fix every second; one older than this has stopped.
inline constexpr std::int64_t kOldestFixMs = 10 * 1000;
// Heard, then nothing for this long: longer than any station's interval.
inline constexpr std::int64_t kLongestAisSilenceMs = 3 * 60 * 1000;

// The reach. Reach alone never makes a fault: a creek with no ship far
// away is no fault of the antenna, so these make notes, not findings.
// A class A ship's antenna, for the radio horizon: 20 m is a middling
// merchant ship's mast.
inline constexpr double kClassAAntennaMetres = 20.0;
// The farthest class A ship under half the radio horizon is short: among a
// dozen ships around, the farthest is usually near the horizon, and
// ducting only ever lengthens the reach.
inline constexpr double kShortReachShare = 0.5;
// Only with enough ships, spread enough, to tell: fewer may all be near.
inline constexpr std::size_t kFewestShipsForReach = 10;
inline constexpr std::size_t kFewestSectorsForReach = 3;
// A sector is short when its farthest ship is under a third of the other
// sectors' middle figure: traffic lanes make sectors differ by half, rarely
// by two thirds. Only sectors with this many ships are compared, and only
// when this many have them; a sector with no ship is no data.
inline constexpr double kShortSectorShare = 1.0 / 3.0;
inline constexpr std::size_t kFewestShipsInSector = 3;
inline constexpr std::size_t kFewestSectorsToCompare = 4;

}  // namespace health
