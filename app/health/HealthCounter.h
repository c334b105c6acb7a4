#pragma once
// Counts what a receiver sends while the check listens: fed the bytes as
// they come, each delivery with its time since listening began. No I/O, no
// threads; the memory it holds is bounded whatever the line sends.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/health/FragmentJoiner.h"
#include "app/health/HealthFigures.h"
#include "app/health/MinuteFigures.h"
#include "app/health/MmsiKinds.h"
#include "app/health/Reach.h"
#include "app/sentences/Sentence.h"

namespace health {

// Longest line kept to be read; a longer one is counted overlong unread.
// Proprietary lines run to a few hundred characters.
inline constexpr std::size_t kLongestLineKept = 1024;

class THealthCounter {
public:
  explicit THealthCounter(int baud);

  // A fixed own position (a shore station, a receiver without GPS): the
  // GPS's fixes are then not taken.
  void SetGivenPosition(TPoint own);

  // atMs: milliseconds since listening began, never less than the last call's.
  void Feed(const std::uint8_t* bytes, std::size_t count, std::int64_t atMs);
  // The figures as at nowMs (the listening's length; the silence since the
  // last delivery counts up to it).
  THealthFigures Figures(std::int64_t nowMs) const;

  // What it holds, for the checks that it stays bounded: the line being
  // read (at most kLongestLineKept) and the multi-part messages open (at
  // most one per sequence id and channel, heard and own ship's).
  std::size_t HeldLineBytes() const { return line_.size(); }
  std::size_t OpenMessages() const { return heard_.Open() + ownShip_.Open(); }
  // Stations whose last position is held (at most kMostPlacedStations).
  std::size_t PlacedStations() const { return reach_.PlacedStations(); }

private:
  void EndLine(std::int64_t atMs);
  void CountLine(const sentences::TLine& read, std::string_view line, std::size_t length, std::int64_t atMs);
  void CountAis(std::string_view sentence, std::int64_t atMs);
  void CountMessage(const TJoinedMessage& joined, std::int64_t atMs);
  void CountGps(std::string_view sentence, std::int64_t atMs);
  void CountPosition(const TJoinedMessage& joined, std::int64_t atMs);
  void TakeOwnFix(TPoint own);
  void CountOwnShip(const TAisMessage& message, std::int64_t atMs);
  void TellFix(bool fix, std::int64_t atMs);

  THealthFigures figures_;
  std::string line_;
  std::size_t lineLength_ = 0;  // with what was not kept
  std::int64_t lastDeliveryMs_ = 0;
  std::optional<std::int64_t> lastFixMs_;
  std::optional<std::int64_t> lastMessageMs_;
  std::optional<std::int64_t> lastShoreStationMs_;
  std::optional<std::int64_t> lastBaseStationMs_;
  TFragmentJoiner heard_;
  TFragmentJoiner ownShip_;
  TMmsiKinds mmsis_;
  bool positionGiven_ = false;
  TReachCounter reach_;
  TMinuteCounter minutes_;
};

}  // namespace health
