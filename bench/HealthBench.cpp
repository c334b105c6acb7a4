// Bytes per second through the health check's counter, on a mixed stream
// built from real receivers' recordings (AIS with two-part messages, GPS
// sentences of several talkers, long proprietary lines), fed in batches of
// a port's read size with a time stamp each. Ships' positions are decoded,
// checked against their last and measured from the GPS's fix as they come.
// It must read far faster than any serial line sends: at least 50 MB/s.
//
//   cmake --build --preset default --target health_bench && ./build/default/bench/health_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "app/health/HealthCounter.h"
#include "tests/sentences/CaptureStream.h"

namespace {

using sentences::CaptureStream;

// About 4 MB: mostly AIS, as a receiver in a busy area sends, with a GPS's
// sentences and proprietary lines between.
std::string MixedStream() {
  const std::string ais = CaptureStream("ais-raw-messages.log") + CaptureStream("ais-18-27.log");
  const std::string gps = CaptureStream("bu353-glonass.log") + CaptureStream("gpsdf.log").substr(0, 8000);
  std::string stream;
  while (stream.size() < (4u << 20)) stream += ais + ais + ais + gps.substr(stream.size() % gps.size() / 2, 2000);
  return stream;
}

void BM_HealthCounter(benchmark::State& state) {
  const std::string stream = MixedStream();
  constexpr std::size_t kBatch = 4096;
  for (auto _ : state) {
    health::THealthCounter counter(38400);
    std::int64_t atMs = 0;
    for (std::size_t at = 0; at < stream.size(); at += kBatch) {
      const std::size_t count = std::min(kBatch, stream.size() - at);
      counter.Feed(reinterpret_cast<const std::uint8_t*>(stream.data() + at), count, atMs += 100);
    }
    benchmark::DoNotOptimize(counter.Figures(atMs));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_HealthCounter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
