/*
 * Turns a receiver's raw bytes into running figures on the line, the AIS messages and the GPS.
 * Feed gathers bytes into lines, EndLine sets aside overlong ones and leading noise, and CountLine
 * sorts the rest into damaged, junk or good sentences, passing the good ones to CountAis or
 * CountGps. Both of these may tell the own position and the state of the fix. Counts build up in
 * figures_ and its helper counters; Figures copies them and adds what depends on the moment asked,
 * so it can be called at any time during listening.
 */
#include "app/health/HealthCounter.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "app/health/AisPosition.h"
#include "app/health/AisSentence.h"
#include "app/health/OwnFix.h"
#include "app/sentences/Sentence.h"

namespace health {

namespace {

// The line without its tag block, if it has one.
std::string_view WithoutTagBlock(std::string_view line) {
  // A tag block stands between two backslashes ahead of the sentence. One that is never closed
  // leaves no sentence, hence the empty view.
  if (line.empty() || line[0] != '\\') return line;
  const std::size_t close = line.find('\\', 1);
  return close == std::string_view::npos ? std::string_view() : line.substr(close + 1);
}

// Shaped as a sentence, "*hh" last, but its checksum fails.
bool BadChecksum(std::string_view line) {
  const std::string_view sentence = WithoutTagBlock(line);
  // Four characters are the least that hold a start character and "*hh"; the check also keeps the
  // index and the lengths below from wrapping.
  if (sentence.size() < 4 || (sentence[0] != '$' && sentence[0] != '!') || sentence[sentence.size() - 3] != '*')
    return false;
  unsigned stated = 0;
  const char* hex = sentence.data() + sentence.size() - 2;
  const auto [end, error] = std::from_chars(hex, hex + 2, stated, 16);
  // Both digits must be read: "4G" stops after the 4 and is no stated checksum, so the line is
  // junk rather than damaged.
  if (error != std::errc() || end != hex + 2) return false;
  // The checksum covers what lies between the start character and the '*': size less 1 in front
  // and 3 behind.
  return sentences::Checksum(sentence.substr(1, sentence.size() - 4)) != stated;
}

// Field index of a comma-separated sentence (0: the address), or nothing.
std::optional<std::string_view> Field(std::string_view sentence, std::size_t index) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < index; ++i) {
    const std::size_t comma = sentence.find(',', from);
    if (comma == std::string_view::npos) return std::nullopt;
    from = comma + 1;
  }
  // For the last field find returns npos, and substr cuts the oversized count at the end. An empty
  // field comes back as an empty view, not as nothing.
  return sentence.substr(from, sentence.find(',', from) - from);
}

// The whole field must be a number: "8" reads as 8, while "8x", an empty field or a missing one
// gives nothing, so callers keep their earlier value.
template <typename T>
std::optional<T> Number(std::optional<std::string_view> field) {
  if (!field || field->empty()) return std::nullopt;
  T value{};
  const auto [end, error] = std::from_chars(field->data(), field->data() + field->size(), value);
  if (error != std::errc() || end != field->data() + field->size()) return std::nullopt;
  return value;
}

// A GPS's standard sentences; a maker's own ($PGRMC) is none of them.
bool IsGpsType(std::string_view type) {
  static constexpr std::string_view kTypes[] = {"RMC", "GGA", "GSA", "GSV", "GLL", "VTG", "ZDA", "GNS"};
  // The type comes with its '$', two letters of talker and three of type, as in "$GPRMC"; CountGps
  // relies on these six characters being there.
  return type.size() == 6 && type[0] == '$' && type[1] != 'P' &&
         std::find(std::begin(kTypes), std::end(kTypes), type.substr(3)) != std::end(kTypes);
}

// GGA quality 1 to 5 is a real fix (GPS, differential, PPS, RTK, float
// RTK); 6 is estimated, 7 manual, 8 a simulator.
constexpr int kLastRealGgaQuality = 5;

// A mode field (one letter per satellite system in GNS) tells a real fix
// when any letter is A, D, P, R or F; N is none, and E (estimated), M
// (manual) and S (simulator) are no real fix. Nothing when it is empty.
std::optional<bool> ModeSaysFix(std::optional<std::string_view> mode) {
  if (!mode || mode->empty()) return std::nullopt;
  return mode->find_first_of("ADPRF") != std::string_view::npos;
}

std::optional<std::int64_t> Since(std::optional<std::int64_t> thenMs, std::int64_t nowMs) {
  if (!thenMs) return std::nullopt;
  return nowMs - *thenMs;
}

}  // namespace

THealthCounter::THealthCounter(int baud) { figures_.baud = baud; }

void THealthCounter::SetGivenPosition(TPoint own) {
  positionGiven_ = true;
  reach_.SetOwnPosition(own);
}

// Fixes from GPS sentences and from own ship's AIS messages both come through here, so a given
// position outranks either.
void THealthCounter::TakeOwnFix(TPoint own) {
  if (!positionGiven_) reach_.SetOwnPosition(own);
}

void THealthCounter::Feed(const std::uint8_t* bytes, std::size_t count, std::int64_t atMs) {
  // An empty delivery must not end a silence, so it leaves the time of the last one alone.
  if (count == 0) return;
  figures_.line.bytes += count;
  // lastDeliveryMs_ starts at 0, so the wait before the first byte counts as a silence too.
  figures_.line.longestSilenceMs = std::max(figures_.line.longestSilenceMs, atMs - lastDeliveryMs_);
  lastDeliveryMs_ = atMs;

  const char* at = reinterpret_cast<const char*>(bytes);
  const char* end = at + count;
  while (at < end) {
    const char* lf = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
    const char* upTo = lf ? lf : end;
    const std::size_t length = static_cast<std::size_t>(upTo - at);
    // The test keeps the unsigned subtraction from wrapping. Past the limit bytes are only
    // counted, not kept, so lineLength_ can outgrow line_.
    if (lineLength_ < kLongestLineKept)
      line_.append(at, std::min(length, kLongestLineKept - lineLength_));
    lineLength_ += length;
    if (!lf) break;
    ++lineLength_;  // the LF
    EndLine(atMs);
    at = lf + 1;
  }
}

// The length includes CR, LF and whatever was not kept. The line is a view into line_, which may
// therefore be cleared only at the end.
void THealthCounter::EndLine(std::int64_t atMs) {
  const std::size_t length = lineLength_;
  std::string_view line = line_;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  TLineFigures& figures = figures_.line;
  if (length > kLongestLineKept) {
    ++figures.overlongLines;
    ++figures.junkLines;
    figures.bytesOutsideSentences += length;
    figures.noiseBytes += length;
  } else {
    const std::size_t noise = sentences::NoiseBefore(line);
    const sentences::TLine read = sentences::ReadLine(line.substr(noise));
    // Noise is split off only when a sentence follows. Otherwise the line goes on whole and
    // CountLine adds its full length, so the noise bytes are not counted twice.
    if (noise > 0 && read.kind != sentences::TLineKind::kNotASentence) {
      ++figures.noisyLines;
      figures.bytesOutsideSentences += noise;
      figures.noiseBytes += noise;
      line.remove_prefix(noise);
    }
    CountLine(read, line, length, atMs);
  }
  line_.clear();
  lineLength_ = 0;
}

void THealthCounter::CountLine(const sentences::TLine& read, std::string_view line, std::size_t length,
                               std::int64_t atMs) {
  TLineFigures& figures = figures_.line;
  // Some receivers send a whole message in one sentence past 82
  // characters; its checksum holds, so it is read.
  const bool longAis = read.kind == sentences::TLineKind::kOverlong && IsAisType(read.type);
  if (read.kind == sentences::TLineKind::kOverlong && !longAis) {
    ++figures.overlongLines;
    return;
  }
  if (read.kind == sentences::TLineKind::kNotASentence) {
    // Blank and damaged lines count here as well, but not as noise, which is kept for junk.
    figures.bytesOutsideSentences += length;
    if (BadChecksum(line)) {
      ++figures.badChecksums;
      minutes_.BadChecksum(atMs);
    } else if (!line.empty()) {  // a blank line is spacing, not junk
      ++figures.junkLines;
      figures.noiseBytes += length;
    }
    return;
  }
  ++figures.sentences;
  std::string_view sentence = WithoutTagBlock(line);
  // Without this the last field would carry the checksum, and a number or mode read from it would
  // be wrong.
  sentence.remove_suffix(3);  // "*hh"
  if (IsAisType(read.type))
    CountAis(sentence, atMs);
  else if (IsGpsType(read.type))
    CountGps(sentence, atMs);
}

void THealthCounter::CountAis(std::string_view sentence, std::int64_t atMs) {
  TAisFigures& ais = figures_.ais;
  const auto read = ReadAisSentence(sentence);
  if (!read) {
    ++ais.badFields;
    return;
  }
  // Separate joiners keep own ship's fragments from breaking a heard message with the same
  // sequence id and channel.
  TFragmentJoiner& joiner = read->ownShip ? ownShip_ : heard_;
  // Must come before Add: a second copy of fragment 1 would look like a new message there and
  // count the open one as incomplete.
  if (joiner.Repeats(*read, atMs)) {
    ++ais.duplicates;
    return;
  }
  ++ais.sentences;
  if (read->ownShip) {
    ++ais.ownShipSentences;
    if (const auto whole = ownShip_.Add(*read, atMs)) {
      CountOwnShip(DecodeAisMessage(whole->payload, whole->fillBits), atMs);
      if (const auto own = DecodeAisPosition(whole->payload, whole->fillBits)) TakeOwnFix({own->latitude, own->longitude});
    }
    return;
  }
  // Channels are counted by sentence, not by message: a two-part message on A adds two.
  if (read->channel == 'A')
    ++ais.channelA;
  else if (read->channel == 'B')
    ++ais.channelB;
  else if (read->channel != '\0')
    ++ais.channelOther;
  if (const auto whole = heard_.Add(*read, atMs)) CountMessage(*whole, atMs);
}

// Many receivers tell their own position only this way, with no GPS
// sentence: a valid one is a fix, one not available is none.
void THealthCounter::CountOwnShip(const TAisMessage& message, std::int64_t atMs) {
  if (message.mmsi) figures_.ais.ownShipMmsi = *message.mmsi;
  // A message that carries no position says nothing about the fix, so the last word on it stands.
  if (!message.positionValid) return;
  figures_.gps.anyGpsSentence = true;
  TellFix(*message.positionValid, atMs);
}

void THealthCounter::CountMessage(const TJoinedMessage& joined, std::int64_t atMs) {
  TAisFigures& ais = figures_.ais;
  const TAisMessage message = DecodeAisMessage(joined.payload, joined.fillBits);
  ++ais.wholeMessages;
  if (joined.fragments > 1) ++ais.multiPart;
  // A type outside 1 to 27 goes to index 0, which keeps the index inside the array.
  ++ais.byType[message.type >= 1 && message.type <= 27 ? static_cast<std::size_t>(message.type) : 0];
  lastMessageMs_ = atMs;
  if (message.type == 4 || message.type == 21) lastShoreStationMs_ = atMs;
  if (message.type == 4) lastBaseStationMs_ = atMs;
  minutes_.Message(atMs);
  if (message.mmsi) {
    const TStationKind kind = KindOf(message.type, *message.mmsi);
    mmsis_.Add(kind, *message.mmsi);
    // Only class A and B count as the minute's ships; base stations, aids and the rest go to
    // mmsis_ alone.
    if (kind == TStationKind::kClassA || kind == TStationKind::kClassB) minutes_.Ship(*message.mmsi, atMs);
  }
  CountPosition(joined, atMs);
}

void THealthCounter::CountPosition(const TJoinedMessage& joined, std::int64_t atMs) {
  const auto position = DecodeAisPosition(joined.payload, joined.fillBits);
  if (!position) return;
  const auto placed = reach_.Add(*position, atMs);
  if (placed && placed->kind == TReachKind::kClassA) minutes_.ClassAReach(placed->distanceNm, atMs);
}

// GSV, VTG and ZDA add only their talker and the sign that a GPS is there; the other types also
// tell the fix.
void THealthCounter::CountGps(std::string_view sentence, std::int64_t atMs) {
  TGpsFigures& gps = figures_.gps;
  gps.anyGpsSentence = true;
  if (const auto fix = ReadOwnFix(sentence)) TakeOwnFix(*fix);
  const std::string_view talker = sentence.substr(1, 2);
  if (!gps.talkers.contains(std::string(talker))) gps.talkers.emplace(talker);
  const std::string_view type = sentence.substr(3, 3);
  if (type == "RMC") {
    const auto status = Field(sentence, 2);
    if (status && (*status == "A" || *status == "V")) {
      gps.rmcStatus = (*status)[0];
      // A missing or empty mode leaves the decision to the status. With status A, mode E still
      // means no fix.
      TellFix(*status == "A" && ModeSaysFix(Field(sentence, 12)).value_or(true), atMs);
    }
  } else if (type == "GGA") {
    if (const auto quality = Number<int>(Field(sentence, 6))) {
      // Quality 0 and 6 upwards are kept as the figure but told as no fix.
      gps.ggaQuality = quality;
      TellFix(*quality >= 1 && *quality <= kLastRealGgaQuality, atMs);
    }
    if (const auto satellites = Number<int>(Field(sentence, 7))) gps.satellites = satellites;
    if (const auto hdop = Number<double>(Field(sentence, 8))) gps.hdop = hdop;
  } else if (type == "GNS") {
    if (const auto fix = ModeSaysFix(Field(sentence, 6))) TellFix(*fix, atMs);
  } else if (type == "GLL") {
    const auto status = Field(sentence, 6);
    if (status && (*status == "A" || *status == "V"))
      TellFix(*status == "A" && ModeSaysFix(Field(sentence, 7)).value_or(true), atMs);
  } else if (type == "GSA") {
    // Fix type 1: none; 2 and 3: a 2D or 3D fix.
    if (const auto fixType = Number<int>(Field(sentence, 2)); fixType && *fixType >= 1 && *fixType <= 3)
      TellFix(*fixType >= 2, atMs);
  }
}

// The latest sentence wins. Losing the fix keeps lastFixMs_, so its age goes on growing from the
// last good one.
void THealthCounter::TellFix(bool fix, std::int64_t atMs) {
  figures_.gps.fix = fix;
  if (fix) lastFixMs_ = atMs;
}

THealthFigures THealthCounter::Figures(std::int64_t nowMs) const {
  THealthFigures figures = figures_;
  figures.listenedMs = nowMs;
  // The gap leaves out the silence still running. With deliveries at 1000 and 4000 and nowMs at
  // 10000, the longest gap is 3000 and the longest silence 6000.
  figures.line.longestGapMs = figures_.line.longestSilenceMs;
  figures.line.longestSilenceMs = std::max(figures.line.longestSilenceMs, nowMs - lastDeliveryMs_);
  // With no bytes yet, lastDeliveryMs_ is only its starting 0, so no age is given.
  if (figures.line.bytes > 0) figures.line.lastByteAgeMs = nowMs - lastDeliveryMs_;
  // Messages open too long are added to the copy only: a late fragment may still complete them,
  // and Add counts them if they are replaced.
  figures.ais.incomplete = heard_.Incomplete() + heard_.Stale(nowMs);
  figures.ais.classA = mmsis_.Count(TStationKind::kClassA);
  figures.ais.classB = mmsis_.Count(TStationKind::kClassB);
  figures.ais.baseStations = mmsis_.Count(TStationKind::kBaseStation);
  figures.ais.aids = mmsis_.Count(TStationKind::kAid);
  figures.ais.searchAndRescue = mmsis_.Count(TStationKind::kSearchAndRescue);
  figures.ais.craft = mmsis_.Count(TStationKind::kCraft);
  figures.ais.sart = mmsis_.Count(TStationKind::kSart);
  figures.ais.mob = mmsis_.Count(TStationKind::kMob);
  figures.ais.epirb = mmsis_.Count(TStationKind::kEpirb);
  figures.ais.lastMessageAgeMs = Since(lastMessageMs_, nowMs);
  figures.ais.lastShoreStationAgeMs = Since(lastShoreStationMs_, nowMs);
  figures.ais.lastBaseStationAgeMs = Since(lastBaseStationMs_, nowMs);
  figures.gps.lastFixAgeMs = Since(lastFixMs_, nowMs);
  figures.reach = reach_.Figures();
  // Both calls take the same nowMs, so that firstMinute is the index of the first minute in the
  // copy.
  figures.minutes = minutes_.Minutes(nowMs);
  figures.firstMinute = minutes_.FirstMinute(nowMs);
  return figures;
}

}  // namespace health
