#pragma once
// The lines the simulated receiver sends: its power-up baud line, the RMC
// and GGA reports of its internal GPS and AIS messages as !AIVDM (heard) or
// !AIVDO (own ship) lines.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "AisMessages.h"

namespace sim {

// "!PAIS,BAUD,<output rate>*hh" CR LF.
std::string BaudLine(int outputRate);

// "$GPRMC,000000,V,..." CR LF: the report of a GPS without a fix, just
// powered up.
std::string RmcLine();

// The GPS of a receiver on long since, the second-th second after noon on a
// boat going north-east at 6 knots. With a fix: "$GPRMC,hhmmss,A,..." and
// "$GPGGA,hhmmss,...,1,08,0.9,..."; without: status V, quality 0, no
// position.
std::string FixRmcLine(std::int64_t second);
std::string NoFixRmcLine(std::int64_t second);
std::string FixGgaLine(std::int64_t second);
std::string NoFixGgaLine(std::int64_t second);
// A GNSS receiver's report of the same fix without RMC or GGA: GNS, GLL
// and GSA (3D fix), talker GN.
std::vector<std::string> FixGnssLines(std::int64_t second);

// Seconds since midnight, the second-th second after noon.
std::int64_t SecondOfDay(std::int64_t second);

// A message's lines: one, or more of at most 60 payload characters each,
// numbered, with sequenceId (0-9) as their sequential message id. Address
// is "AIVDM" or "AIVDO"; channel 'A' or 'B'. The last line's fill bits pad
// the payload to whole characters.
std::vector<std::string> AisLines(std::string_view address, const AisBits& bits, char channel, int sequenceId);

// A class A position report's 168 bits in six-bit armour (28 characters).
std::string ArmouredPayload(const PositionReport& report);

// "!AIVDM,1,1,,<channel>,<payload>,0*hh" CR LF.
std::string AivdmLine(const PositionReport& report, char channel);

}  // namespace sim
