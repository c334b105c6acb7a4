#pragma once
// A station's position as its AIS message gives it: class A (types 1-3),
// class B (18, 19), base station (4), aid to navigation (21), SAR aircraft
// (9), and the long-range type 27, whose tenth of a minute is too coarse
// for distances.
#include <cstdint>
#include <optional>
#include <string_view>

namespace health {

struct TAisPosition {
  int type = 0;
  std::uint32_t mmsi = 0;
  int repeat = 0;          // 0: heard directly; above 0: relayed by a repeater
  double latitude = 0.0;   // degrees, north positive
  double longitude = 0.0;  // degrees, east positive
  bool longRange = false;  // type 27: counted, not used for distances
};

// payload: whole, after joining; fillBits: the last fragment's. Nothing for
// a message without a position, one too short to hold it, or a position
// "not available" (longitude 181, latitude 91) or out of range.
std::optional<TAisPosition> DecodeAisPosition(std::string_view payload, int fillBits);

}  // namespace health
