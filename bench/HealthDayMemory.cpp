// The health counter's memory over a day of a full 38400 line, sped up: 24
// hours of class A position reports from a changing fleet (more distinct
// ships than the counter keeps), a GPS fix each second and a damaged line
// now and then, fed as fast as the machine reads, each batch stamped with
// the time the line would have taken. Prints the resident memory the
// counter added (VmRSS before and after, Linux) and the figures it kept.
//
//   cmake --build --preset default --target health_day_memory && ./build/default/bench/health_day_memory
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "AisBits.h"
#include "AisMessages.h"
#include "Nmea.h"
#include "ReceiverSentences.h"
#include "app/health/HealthCounter.h"

namespace {

constexpr int kBaud = 38400;
constexpr std::int64_t kBytesPerSecond = kBaud / 10;
constexpr std::int64_t kDaySeconds = 24 * 60 * 60;
// Ships in range at once, and how often one leaves for a new one: some
// 100 000 distinct MMSIs over the day.
constexpr std::uint32_t kShipsAtOnce = 400;
constexpr std::int64_t kNewShipEverySeconds = 1;

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

std::string Rmc(std::int64_t second) {
  char time[16];
  std::snprintf(time, sizeof time, "%02d%02d%02d", static_cast<int>(second / 3600 % 24),
                static_cast<int>(second / 60 % 60), static_cast<int>(second % 60));
  return sim::NmeaLine('$', std::string("GPRMC,") + time + ",A,5332.000,N,00958.000,E,0.0,0.0,181226,,,A");
}

}  // namespace

int main() {
  const long before = ResidentKilobytes();
  health::THealthCounter counter(kBaud);
  std::uint64_t fed = 0;
  std::uint32_t report = 0;
  for (std::int64_t second = 0; second < kDaySeconds; ++second) {
    std::string batch = Rmc(second);
    if (second % 97 == 0) batch += "!AIVDM,1,1,,A,damaged*00\r\n";
    const std::uint32_t firstShip = static_cast<std::uint32_t>(second / kNewShipEverySeconds);
    while (static_cast<std::int64_t>(batch.size()) < kBytesPerSecond) {
      const std::uint32_t ship = firstShip + report++ % kShipsAtOnce;
      sim::PositionReport position;
      position.mmsi = 200000000 + ship;
      // Ships about the receiver, up to some 25 nm, each at rest.
      position.latitude = (53 * 60 + 32) * 10000 + static_cast<int>(ship % 50 - 25) * 10000;
      position.longitude = (9 * 60 + 58) * 10000 + static_cast<int>(ship / 50 % 50 - 25) * 10000;
      for (const std::string& line : sim::AisLines("AIVDM", sim::ClassAPositionBits(position), 'A', 0)) batch += line;
    }
    counter.Feed(reinterpret_cast<const std::uint8_t*>(batch.data()), batch.size(), second * 1000);
    fed += batch.size();
  }
  const health::THealthFigures figures = counter.Figures(kDaySeconds * 1000);
  const long after = ResidentKilobytes();
  std::printf("fed %.1f MB over a day (%lld bytes a second, the line full)\n", static_cast<double>(fed) / 1e6,
              static_cast<long long>(kBytesPerSecond));
  std::printf("messages %llu, class A MMSIs %zu%s, placed stations %zu, minutes %zu\n",
              static_cast<unsigned long long>(figures.ais.wholeMessages), figures.ais.classA.count,
              figures.ais.classA.more ? "+" : "", counter.PlacedStations(), figures.minutes.size());
  std::printf("resident memory: %ld kB before, %ld kB after: the counter added %ld kB\n", before, after,
              after - before);
  return 0;
}
