#pragma once
// The thresholds the assessment judges by, each with why.
#include <cstddef>
#include <cstdint>

namespace health {

// The shortest listening after which no AIS means something. Aids to
// navigation, ships at anchor and slow class B ships send every 3 minutes;
// one missed reception doubles that gap to 6, and slot selection moves a
// report by up to a tenth of its interval (18 s): 7 minutes covers both.
inline constexpr std::int64_t kShortestJudgementMs = 7 * 60 * 1000;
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
// Noise before sentences and lines that are no sentence: a sound line has
// none, and a few when plugging in are no fault, so the same share as
// damaged sentences. An overlong line of junk is one line but many bytes,
// so a share of the bytes counts too, past a line's worth of them.
inline constexpr double kMostNoisyShare = 0.02;
inline constexpr std::uint64_t kFewestNoisyLines = 3;
inline constexpr std::uint64_t kFewestNoiseBytes = 1024;
// Multi-part messages come back to back, so losing one part in twenty
// means bytes are being lost, not that a station faded; one alone is chance.
inline constexpr double kMostIncompleteShare = 0.05;
inline constexpr std::uint64_t kFewestIncomplete = 2;
// A receiver's two channels each carry about half the traffic: twenty
// sentences all on one of them happen by chance once in half a million.
inline constexpr std::uint64_t kFewestForOneChannel = 20;
// A GPS sends its fix every second; one older than this has stopped.
inline constexpr std::int64_t kOldestFixMs = 10 * 1000;
// A base station sends every 10 s: heard this often, then silent for a
// minute (six reports missed), the antenna path is the likely cause.
inline constexpr std::uint64_t kFewestBaseStationReports = 3;
inline constexpr std::int64_t kLongestBaseStationSilenceMs = 60 * 1000;
// A receiver's line is never quiet for long: a GPS sends every second and
// AIS comes in bursts. Nothing at all for this long, and for several times
// its longest gap before, means the receiver stopped sending. 10 s is ten
// missed fixes; the factor keeps a receiver without GPS in a quiet place,
// whose gaps are long anyway, from being called stopped.
inline constexpr std::int64_t kShortestStopMs = 10 * 1000;
inline constexpr std::int64_t kStopGapFactor = 5;
// AIS sentences with good checksums that could not be read: a handful all
// refused is the receiver's settings or firmware, not chance.
inline constexpr std::uint64_t kFewestUnreadable = 5;
// Sentences that came twice: a few are chance (a receiver repeating one),
// more mean every sentence comes twice.
inline constexpr std::uint64_t kFewestDuplicates = 3;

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
