#pragma once
// The AIS messages the simulated installation hears, field by field, as bits:
// class A position reports (types 1, 2, 3) and static and voyage data (5), a
// base station's report (4), class B position reports (18) and static data
// (24, parts A and B), and an aid to navigation's report (21).
#include <cstdint>
#include <string>

#include "AisBits.h"

namespace sim {

// A position report: types 1, 2 and 3 (class A), 18 (class B).
struct PositionReport {
  int type = 1;              // 1, 2 or 3; ignored for class B
  std::uint32_t mmsi = 0;
  int navStatus = 0;         // 0 under way using engine, 5 moored, ...
  int speedTenths = 0;       // speed over ground, 0.1 knot
  int longitude = 0;         // 1/10000 minute, east positive
  int latitude = 0;          // 1/10000 minute, north positive
  int courseTenths = 0;      // course over ground, 0.1 degree
  int heading = 511;         // degrees, 511 = not available
  int second = 60;           // UTC second of the report, 60 = not available
};

// What a ship says about itself: types 5 and 24.
struct ShipStatic {
  std::uint32_t mmsi = 0;
  std::uint32_t imo = 0;
  std::string callSign;      // up to 7 characters
  std::string name;          // up to 20 characters
  int shipType = 0;          // 30 fishing, 36 sailing, 37 pleasure, 70 cargo, ...
  int toBow = 0, toStern = 0, toPort = 0, toStarboard = 0;  // metres from the antenna
  int draughtTenths = 0;     // 0.1 m
  std::string destination;   // up to 20 characters
};

// A fixed station: a base station (type 4) or an aid to navigation (21).
struct FixedStation {
  std::uint32_t mmsi = 0;
  int longitude = 0;         // 1/10000 minute
  int latitude = 0;
  int aidType = 0;           // aids only: 1 reference point, 14 cardinal north, ...
  std::string name;          // aids only, up to 20 characters
};

AisBits ClassAPositionBits(const PositionReport& report);  // 168 bits
AisBits ClassBPositionBits(const PositionReport& report);  // 168 bits
AisBits StaticAndVoyageBits(const ShipStatic& ship);       // 424 bits
// Part 0 (A, the name): 160 bits; part 1 (B, type, call sign, size): 168.
AisBits ClassBStaticBits(const ShipStatic& ship, int part);
// The station's UTC date and time, as seconds since midnight of its date.
AisBits BaseStationBits(const FixedStation& station, std::int64_t secondOfDay);  // 168 bits
AisBits AidToNavigationBits(const FixedStation& aid, int second);                // 272 bits

}  // namespace sim
