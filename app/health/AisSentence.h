#pragma once
// The fields of an AIS sentence (!xxVDM, !xxVDO) and the little of its
// six-bit payload the health check needs: message type, MMSI, and for
// position reports whether the position is valid. A type 24's two parts
// each count as a message, so its part number is not read.
#include <cstdint>
#include <optional>
#include <string_view>

namespace health {

struct TAisSentence {
  bool ownShip = false;     // VDO: the receiver's own ship
  int fragments = 1;        // 1..9
  int number = 1;           // 1..fragments
  char sequenceId = '\0';   // '0'..'9', or '\0' when empty
  char channel = '\0';      // 'A' or 'B' ('1' and '2' read as these), any other as sent, or '\0'
  std::string_view payload; // valid six-bit characters, not empty
  int fillBits = 0;         // 0..5
};

// sentence: from '!' up to, not including, '*'. Nothing when it is no AIS
// sentence or its fields are out of range.
std::optional<TAisSentence> ReadAisSentence(std::string_view sentence);
bool IsAisType(std::string_view type);  // "!AIVDM", "!ABVDO", ...

struct TAisMessage {
  int type = 0;                      // bits 0-5
  std::optional<std::uint32_t> mmsi; // bits 8-37, when the payload holds them
  // Of a position report (types 1, 2, 3, 18, 19) that holds them: its
  // longitude, latitude and time stamp all available.
  std::optional<bool> positionValid;
};

// payload: whole, after joining; fillBits: the last fragment's.
TAisMessage DecodeAisMessage(std::string_view payload, int fillBits);

}  // namespace health
