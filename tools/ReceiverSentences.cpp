#include "ReceiverSentences.h"

#include <cstdio>

#include "Nmea.h"

namespace sim {

namespace {

void AppendField(std::vector<bool>& bits, std::int64_t value, int width) {
  // Two's complement for signed fields falls out of taking the low bits.
  const auto raw = static_cast<std::uint64_t>(value);
  for (int i = width - 1; i >= 0; --i) bits.push_back(((raw >> i) & 1U) != 0);
}

}  // namespace

std::string BaudLine(int outputRate) {
  return NmeaLine('!', "PAIS,BAUD," + std::to_string(outputRate));
}

std::string RmcLine() {
  return NmeaLine('$', "GPRMC,000000,V,,,,,,,,,,N");
}

std::string FixRmcLine(std::int64_t second) {
  const std::int64_t clock = 12 * 3600 + second % (12 * 3600);
  // 6 knots north-east: 0.0707 minutes of arc a minute each way, in 1/1000 minute.
  const std::int64_t moved = second * 71 / 60;
  char body[96];
  std::snprintf(body, sizeof body, "GPRMC,%02d%02d%02d,A,5332.%03d,N,00958.%03d,E,6.0,45.0,160326,,,A",
                static_cast<int>(clock / 3600), static_cast<int>(clock / 60 % 60), static_cast<int>(clock % 60),
                static_cast<int>(moved % 1000), static_cast<int>(moved % 1000));
  return NmeaLine('$', body);
}

std::string ArmourBits(const std::vector<bool>& bits) {
  std::string text;
  for (std::size_t i = 0; i < bits.size(); i += 6) {
    int value = 0;
    for (std::size_t j = i; j < i + 6; ++j) value = (value << 1) | (j < bits.size() && bits[j] ? 1 : 0);
    // Values 0-39 map to '0'-'W', 40-63 to '`'-'w'.
    text += static_cast<char>(value + (value < 40 ? 48 : 56));
  }
  return text;
}

std::string ArmouredPayload(const PositionReport& r) {
  std::vector<bool> bits;
  bits.reserve(168);
  AppendField(bits, 1, 6);             // message type
  AppendField(bits, 0, 2);             // repeat indicator
  AppendField(bits, r.mmsi, 30);
  AppendField(bits, r.navStatus, 4);
  AppendField(bits, -128, 8);          // rate of turn not available
  AppendField(bits, r.speedTenths, 10);
  AppendField(bits, 0, 1);             // position accuracy: low
  AppendField(bits, r.longitude, 28);
  AppendField(bits, r.latitude, 27);
  AppendField(bits, r.courseTenths, 12);
  AppendField(bits, r.heading, 9);
  AppendField(bits, r.second, 6);
  AppendField(bits, 0, 2);             // no special manoeuvre
  AppendField(bits, 0, 3);             // spare
  AppendField(bits, 0, 1);             // RAIM not in use
  AppendField(bits, 0, 19);            // radio status
  return ArmourBits(bits);
}

std::string AivdmLine(const PositionReport& report, char channel) {
  std::string body = "AIVDM,1,1,,";
  body += channel;
  body += ',';
  body += ArmouredPayload(report);
  body += ",0";
  return NmeaLine('!', body);
}

}  // namespace sim
