#pragma once
// The check itself, shared by the window and the console check: how the two
// line detectors are set up, and the time that tells the two rates apart.
//
// At power-up the receiver sends a line beginning "!PAIS,BAUD" that a port
// at 4800 baud always reads. A 4800-baud receiver follows it within 500 ms
// with an RMC line whose time reads 000000; a 38400-baud one sends nothing a
// 4800-baud port reads as such a line.
#include <cstdint>

#include "packet/DataPacket.h"
#include "port/ComPort.h"

namespace check {

inline constexpr const char* kBaudLineStart = "!PAIS,BAUD";
inline constexpr const char* kRmcLineStart = "$GPRMC,000000";
inline constexpr const char* kLineEnd = "\r\n";
inline constexpr unsigned kPortBaud = 4800;

// From the baud line: an RMC line within this time means 4800 baud, none
// means 38400.
inline constexpr unsigned kVerdictIntervalMs = 500;

// A line that has not ended after this many ticks of 55 ms (about two
// seconds; the longest NMEA line takes under 0.2 s at 4800 baud) was cut by
// a switch-off and is dropped, so the next power-up is judged on its own.
inline constexpr std::int32_t kLineTimeOutTicks = 37;

inline constexpr const char* kVerdict4800 = "Baud-Rate = 4.800 bd";
inline constexpr const char* kVerdict38400 = "Baud-Rate = 38.400 bd";

// Sets a detector up for whole lines that begin with startString on port,
// in the order a form description sets them, and enables it.
void SetUpLineDetector(packet::TDataPacket& detector, const char* name, const char* startString,
                       port::TCustomComPort* port);

}  // namespace check
