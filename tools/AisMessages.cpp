#include "AisMessages.h"

namespace sim {

namespace {

constexpr int kGps = 1;  // position fixing device

AisBits Header(int type, std::uint32_t mmsi) {
  AisBits bits;
  bits.Add(type, 6);
  bits.Add(0, 2);  // repeat indicator
  bits.Add(mmsi, 30);
  return bits;
}

void AddDimensions(AisBits& bits, const ShipStatic& ship) {
  bits.Add(ship.toBow, 9);
  bits.Add(ship.toStern, 9);
  bits.Add(ship.toPort, 6);
  bits.Add(ship.toStarboard, 6);
}

}  // namespace

AisBits ClassAPositionBits(const PositionReport& r) {
  AisBits bits = Header(r.type, r.mmsi);
  bits.Add(r.navStatus, 4);
  bits.Add(-128, 8);  // rate of turn not available
  bits.Add(r.speedTenths, 10);
  bits.Add(0, 1);     // position accuracy: low
  bits.Add(r.longitude, 28);
  bits.Add(r.latitude, 27);
  bits.Add(r.courseTenths, 12);
  bits.Add(r.heading, 9);
  bits.Add(r.second, 6);
  bits.Add(0, 2);     // no special manoeuvre
  bits.Add(0, 3);     // spare
  bits.Add(0, 1);     // RAIM not in use
  bits.Add(0, 19);    // radio status
  return bits;
}

AisBits ClassBPositionBits(const PositionReport& r) {
  AisBits bits = Header(18, r.mmsi);
  bits.Add(0, 8);     // reserved
  bits.Add(r.speedTenths, 10);
  bits.Add(0, 1);
  bits.Add(r.longitude, 28);
  bits.Add(r.latitude, 27);
  bits.Add(r.courseTenths, 12);
  bits.Add(r.heading, 9);
  bits.Add(r.second, 6);
  bits.Add(0, 2);     // regional
  bits.Add(1, 1);     // carrier-sense unit
  bits.Add(0, 1);     // no display
  bits.Add(0, 1);     // no DSC
  bits.Add(1, 1);     // whole marine band
  bits.Add(0, 1);     // no message 22
  bits.Add(0, 1);     // autonomous mode
  bits.Add(0, 1);     // RAIM not in use
  bits.Add(0b11100000000000000110, 20);  // radio status of a carrier-sense unit
  return bits;
}

AisBits StaticAndVoyageBits(const ShipStatic& ship) {
  AisBits bits = Header(5, ship.mmsi);
  bits.Add(0, 2);     // AIS version
  bits.Add(ship.imo, 30);
  bits.AddText(ship.callSign, 7);
  bits.AddText(ship.name, 20);
  bits.Add(ship.shipType, 8);
  AddDimensions(bits, ship);
  bits.Add(kGps, 4);
  bits.Add(12, 4);    // ETA month
  bits.Add(18, 5);    // day
  bits.Add(14, 5);    // hour
  bits.Add(30, 6);    // minute
  bits.Add(ship.draughtTenths, 8);
  bits.AddText(ship.destination, 20);
  bits.Add(0, 1);     // data terminal ready
  bits.Add(0, 1);     // spare
  return bits;
}

AisBits ClassBStaticBits(const ShipStatic& ship, int part) {
  AisBits bits = Header(24, ship.mmsi);
  bits.Add(part, 2);
  if (part == 0) {
    bits.AddText(ship.name, 20);
    return bits;
  }
  bits.Add(ship.shipType, 8);
  bits.AddText("SIM0001", 7);  // vendor, model and serial
  bits.AddText(ship.callSign, 7);
  AddDimensions(bits, ship);
  bits.Add(kGps, 4);
  bits.Add(0, 2);     // spare
  return bits;
}

AisBits BaseStationBits(const FixedStation& station, std::int64_t secondOfDay) {
  AisBits bits = Header(4, station.mmsi);
  bits.Add(2026, 14);  // the GPS's date: 16 March 2026
  bits.Add(3, 4);
  bits.Add(16, 5);
  bits.Add(secondOfDay / 3600 % 24, 5);
  bits.Add(secondOfDay / 60 % 60, 6);
  bits.Add(secondOfDay % 60, 6);
  bits.Add(1, 1);     // position accuracy: high
  bits.Add(station.longitude, 28);
  bits.Add(station.latitude, 27);
  bits.Add(7, 4);     // surveyed position
  bits.Add(0, 10);    // spare
  bits.Add(0, 1);     // RAIM not in use
  bits.Add(0, 19);    // radio status
  return bits;
}

AisBits AidToNavigationBits(const FixedStation& aid, int second) {
  AisBits bits = Header(21, aid.mmsi);
  bits.Add(aid.aidType, 5);
  bits.AddText(aid.name, 20);
  bits.Add(1, 1);     // position accuracy: high
  bits.Add(aid.longitude, 28);
  bits.Add(aid.latitude, 27);
  bits.Add(0, 30);    // dimensions: a point
  bits.Add(7, 4);     // surveyed position
  bits.Add(second, 6);
  bits.Add(0, 1);     // on position
  bits.Add(0, 8);     // regional
  bits.Add(0, 1);     // RAIM not in use
  bits.Add(0, 1);     // a real aid, not virtual
  bits.Add(0, 1);     // autonomous mode
  bits.Add(0, 1);     // spare
  return bits;
}

}  // namespace sim
