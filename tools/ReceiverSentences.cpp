/*
 * Builds the text of the receiver's lines and leaves the framing to NmeaLine. GPS lines with a
 * running clock depend only on the second passed in, so those made for one second agree in time
 * and position. AIS messages are cut into as many lines as their payload needs.
 */
#include "ReceiverSentences.h"

#include <cstdio>

#include "Nmea.h"

namespace sim {

namespace {

constexpr std::size_t kMaxPayloadChars = 60;

// Second 3661 gives 130101, an hour, a minute and a second after noon.
std::string Clock(std::int64_t second) {
  const std::int64_t clock = SecondOfDay(second);
  char text[24];
  std::snprintf(text, sizeof text, "%02d%02d%02d", static_cast<int>(clock / 3600), static_cast<int>(clock / 60 % 60),
                static_cast<int>(clock % 60));
  return text;
}

// "5332.mmm,N,00958.mmm,E", moved north-east at 6 knots since noon.
std::string Position(std::int64_t second) {
  // 0.0707 minutes of arc a minute each way, in 1/1000 minute.
  const int moved = static_cast<int>(second * 71 / 60 % 1000);
  // moved is 999 at 845 s and 1 at 846 s, so it keeps to three digits and the track starts over.
  char text[64];
  std::snprintf(text, sizeof text, "5332.%03d,N,00958.%03d,E", moved, moved);
  return text;
}

}  // namespace

// Runs from noon to 23:59:59 and back to noon, so the fixed date in the RMC lines never meets a
// midnight.
std::int64_t SecondOfDay(std::int64_t second) { return 12 * 3600 + second % (12 * 3600); }

std::string BaudLine(int outputRate) {
  return NmeaLine('!', "PAIS,BAUD," + std::to_string(outputRate));
}

std::string RmcLine() {
  return NmeaLine('$', "GPRMC,000000,V,,,,,,,,,,N");
}

std::string FixRmcLine(std::int64_t second) {
  return NmeaLine('$', "GPRMC," + Clock(second) + ",A," + Position(second) + ",6.0,45.0,160326,,,A");
}

std::string NoFixRmcLine(std::int64_t second) {
  return NmeaLine('$', "GPRMC," + Clock(second) + ",V,,,,,,,160326,,,N");
}

std::string FixGgaLine(std::int64_t second) {
  return NmeaLine('$', "GPGGA," + Clock(second) + "," + Position(second) + ",1,08,0.9,12.0,M,43.0,M,,");
}

std::vector<std::string> FixGnssLines(std::int64_t second) {
  return {NmeaLine('$', "GNGNS," + Clock(second) + "," + Position(second) + ",AAN,08,0.9,12.0,43.0,,"),
          NmeaLine('$', "GNGLL," + Position(second) + "," + Clock(second) + ",A,A"),
          NmeaLine('$', "GNGSA,A,3,01,02,03,04,05,06,07,08,,,,,1.5,0.9,1.2")};
}

std::string NoFixGgaLine(std::int64_t second) {
  return NmeaLine('$', "GPGGA," + Clock(second) + ",,,,,0,00,,,M,,M,,");
}

std::vector<std::string> AisLines(std::string_view address, const AisBits& bits, char channel, int sequenceId) {
  const std::string payload = bits.Armoured();
  // Rounds up: 60 characters make one line, 61 make two. An empty payload still gives a line.
  const std::size_t count = payload.empty() ? 1 : (payload.size() + kMaxPayloadChars - 1) / kMaxPayloadChars;
  const std::string id = count > 1 ? std::to_string(sequenceId) : "";
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < count; ++i) {
    const bool last = i + 1 == count;
    std::string body(address);
    body += ',' + std::to_string(count) + ',' + std::to_string(i + 1) + ',' + id + ',' + channel + ',';
    body += payload.substr(i * kMaxPayloadChars, kMaxPayloadChars);
    // Only the last character of the payload can be padded, so earlier lines say 0.
    body += ',' + std::to_string(last ? bits.FillBits() : 0);
    lines.push_back(NmeaLine('!', body));
  }
  return lines;
}

std::string ArmouredPayload(const PositionReport& report) { return ClassAPositionBits(report).Armoured(); }

std::string AivdmLine(const PositionReport& report, char channel) {
  // AisLines returns at least one line, so front has something to give.
  return AisLines("AIVDM", ClassAPositionBits(report), channel, 0).front();
}

}  // namespace sim
