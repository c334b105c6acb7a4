#pragma once
// What a receiver's output showed over one listening: the line, the AIS
// messages heard, the GPS. Plain figures; THealthCounter fills them and
// Assess judges them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>

#include "app/health/MinuteFigures.h"
#include "app/health/Reach.h"

namespace health {

// Distinct MMSIs are counted up to this many of each kind, so that a line
// sending made-up numbers cannot grow the memory; past it the count says
// "more than". A busy port holds a few hundred ships.
inline constexpr std::size_t kMostDistinct = 2000;

// Distinct MMSIs counted up to kMostDistinct; past it, "more than" that.
struct TDistinctCount {
  std::size_t count = 0;
  bool more = false;
};

struct TLineFigures {
  std::uint64_t bytes = 0;
  std::uint64_t sentences = 0;              // whole, good checksum, any talker, at most 82 characters
  std::uint64_t badChecksums = 0;           // lines shaped as a sentence whose checksum fails
  std::uint64_t bytesOutsideSentences = 0;  // of ended lines that are no sentence, damaged ones too; CR LF included
  std::uint64_t overlongLines = 0;          // lines too long to be a sentence (also proprietary ones)
  std::uint64_t noisyLines = 0;             // sentences read after noise before their '$' or '!'
  std::uint64_t junkLines = 0;              // lines that are no sentence, not even a damaged one
  std::uint64_t noiseBytes = 0;             // of those lines, and the noise before sentences
  std::int64_t longestSilenceMs = 0;        // between deliveries, and from the last one to now
  std::int64_t longestGapMs = 0;            // between deliveries only
  std::optional<std::int64_t> lastByteAgeMs;  // since the last delivery, when one came
};

struct TAisFigures {
  std::uint64_t sentences = 0;       // !xxVDM and !xxVDO with valid fields
  std::uint64_t badFields = 0;       // !xxVDM/!xxVDO with a good checksum but fields out of range
  std::uint64_t wholeMessages = 0;   // heard messages (VDM) after joining; own ship's not counted
  std::array<std::uint64_t, 28> byType{};  // [1..27]; [0] counts types outside 1..27
  std::uint64_t channelA = 0;        // VDM sentences on channel A (or 1)
  std::uint64_t channelB = 0;        // on channel B (or 2)
  std::uint64_t channelOther = 0;    // on any other (C and D: some receivers' long range)
  std::uint64_t duplicates = 0;      // sentences identical to the one just before in their slot, not counted again
  std::uint64_t multiPart = 0;       // of the whole messages, those joined from several sentences
  std::uint64_t incomplete = 0;      // multi-part messages left unfinished
  // Each MMSI counted once, by its form first (00, 99, 111, 98, 970...),
  // else by the type it was first heard in.
  TDistinctCount classA;             // types 1, 2, 3, 5, 27
  TDistinctCount classB;             // types 18, 19, 24
  TDistinctCount baseStations;       // MMSI 00 + MID, or type 4
  TDistinctCount aids;               // MMSI 99 + MID, or type 21
  TDistinctCount searchAndRescue;    // MMSI 111 + MID, or type 9 (aircraft)
  TDistinctCount craft;              // MMSI 98 + MID: craft with a parent ship
  TDistinctCount sart;               // MMSI 970xxxxxx, whatever the type
  TDistinctCount mob;                // MMSI 972xxxxxx
  TDistinctCount epirb;              // MMSI 974xxxxxx
  std::uint64_t ownShipSentences = 0;  // !xxVDO
  std::optional<std::uint32_t> ownShipMmsi;
  // Since the last heard message, and the last base station (4) or aid
  // to navigation (21): stations on shore that stop being heard point at
  // the antenna, not at ships gone away.
  std::optional<std::int64_t> lastMessageAgeMs;
  std::optional<std::int64_t> lastShoreStationAgeMs;
  std::optional<std::int64_t> lastBaseStationAgeMs;  // type 4 alone: every 10 s
};

struct TGpsFigures {
  std::set<std::string> talkers;      // "GP", "GN", ... of RMC, GGA, GSA, GSV, GLL, VTG, ZDA, GNS sentences
  // The last word on the fix, of any sentence that tells one: RMC, GGA,
  // GNS, GLL, GSA, or own ship's position in !xxVDO. An estimated,
  // manual or simulated position is no fix.
  std::optional<bool> fix;
  std::optional<char> rmcStatus;      // 'A' or 'V', the last RMC's
  std::optional<int> ggaQuality;      // the last GGA's
  std::optional<int> satellites;      // the last GGA's satellites in use
  std::optional<double> hdop;         // the last GGA's
  std::optional<std::int64_t> lastFixAgeMs;  // since the last sentence that told a fix
  bool anyGpsSentence = false;               // own ship's position in !xxVDO too
};

struct THealthFigures {
  int baud = 0;
  std::int64_t listenedMs = 0;
  TLineFigures line;
  TAisFigures ais;
  TGpsFigures gps;
  TReachFigures reach;
  std::deque<TMinute> minutes;  // oldest first
  std::int64_t firstMinute = 0;  // the index of minutes.front(), from the start

  double BytesPerSecond() const;
  // Share of the line's capacity used: bytes × 10 bits / rate a second; 0 to
  // a little above 1 (a receiver that sends faster than it should).
  double LineFullness() const;
  double SentencesPerMinute() const;
  double MessagesPerMinute() const;
  // Share of lines shaped as sentences whose checksum failed, 0..1.
  double BadChecksumShare() const;
  // Share of all lines with noise before a sentence or no sentence at all.
  double NoisyShare() const;
};

}  // namespace health
