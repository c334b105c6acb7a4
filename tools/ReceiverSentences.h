#pragma once
// The lines the simulated receiver sends: its power-up baud line, the RMC
// report of its internal GPS (no fix yet, so the time reads 000000) and AIS
// position reports as !AIVDM lines.
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// "!PAIS,BAUD,<output rate>*hh" CR LF.
std::string BaudLine(int outputRate);

// "$GPRMC,000000,V,..." CR LF: the report of a GPS without a fix.
std::string RmcLine();

// "$GPRMC,hhmmss,A,..." CR LF: the report of a GPS with a fix, the second
// one after a fix at noon, on a boat going north-east at 6 knots.
std::string FixRmcLine(std::int64_t second);

// A class A position report (AIS message 1), the fields a vessel sends.
struct PositionReport {
  std::uint32_t mmsi = 0;
  int navStatus = 0;         // 0 under way using engine, 5 moored, ...
  int speedTenths = 0;       // speed over ground, 0.1 knot
  int longitude = 0;         // 1/10000 minute, east positive
  int latitude = 0;          // 1/10000 minute, north positive
  int courseTenths = 0;      // course over ground, 0.1 degree
  int heading = 511;         // degrees, 511 = not available
  int second = 60;           // UTC second of the report, 60 = not available
};

// The report's 168 bits in AIS six-bit armour (28 characters).
std::string ArmouredPayload(const PositionReport& report);

// "!AIVDM,1,1,,<channel>,<payload>,0*hh" CR LF.
std::string AivdmLine(const PositionReport& report, char channel);

// Six-bit armour of a bit string (most significant bit first, padded with
// zero bits to a multiple of six).
std::string ArmourBits(const std::vector<bool>& bits);

}  // namespace sim
