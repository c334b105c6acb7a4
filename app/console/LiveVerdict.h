#pragma once
// A running receiver's rate as the console check reports it:
//   COM7 (/dev/ttyUSB1): NMEA at 38400 baud (!AIVDM, $GPRMC; 5 sentences)
// or with --json one object on one line:
//   {"port": "COM7", "device": "/dev/ttyUSB1", "baud": 38400, "sentences": 5,
//    "types": ["AIVDM", "GPRMC"], "ms": 2310}
#include <ostream>

#include "app/console/CheckPort.h"
#include "app/listening/LiveListener.h"

namespace console {

// result is a proven rate.
void WriteLiveVerdict(std::ostream& out, const listening::TCheckPort& port, const listening::TLiveResult& result, bool json);

}  // namespace console
