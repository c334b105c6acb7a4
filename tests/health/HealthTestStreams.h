#pragma once
// Sentences made for the tests, with good checksums, and the bytes of a
// stream fed to a counter.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/health/HealthCounter.h"

namespace health {

// "!AIVDM,..." or "$GPRMC,..." without '*': the sentence with its checksum
// and CR LF.
std::string WithChecksum(std::string_view body);
// A position report's payload of this type from mmsi, at longitude and
// latitude (1/10000 minute) with its time stamp's second; the rest zero.
std::string PositionReport(int type, std::uint32_t mmsi, std::int32_t longitude = 0, std::int32_t latitude = 0,
                           int second = 0);
// A single-part !AIVDM on channel A carrying payload, CR LF included.
std::string Vdm(const std::string& payload, std::string_view channel = "A");
// Feeds text in one delivery.
void Feed(THealthCounter& counter, std::string_view text, std::int64_t atMs);

}  // namespace health
