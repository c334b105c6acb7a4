// Bytes per second through one packet manager with the main window's two
// detectors, on a receiver's stream at 38400 baud (mostly !AIVDM lines and a
// $GPRMC line a second), fed in ring-sized batches; beside it memchr over
// the same bytes, the ceiling of any scan; and a 10 MB line that never ends,
// which the manager holds while its detector collects.
//
//   cmake --build --preset default --target packet_bench && ./build/default/bench/packet_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "port/ComDispatcher.h"
#include "tests/packet/PacketTestSupport.h"

namespace {

// About 1 MB after a power-up (the two lines the detectors look for): blocks
// of one second at 38400 baud (3840 bytes), each 73 position reports and one
// RMC sentence with that second's time.
std::string ReceiverStream() {
  static const char* const kVdm[] = {
      "!AIVDM,1,1,,A,15M67FC000G?ufbE`FepT@3n00Sa,0*5C\r\n",
      "!AIVDM,1,1,,B,13aEOK?P00PD2wVMdLDRhgvL289?,0*26\r\n",
      "!AIVDM,1,1,,A,B52K>;h00Fc>jpUlNV@ikwpUoP06,0*4C\r\n",
  };
  std::string s = "!PAIS,BAUD,38400\r\n$GPRMC,000000,V,,,,,,,,,,N*53\r\n";
  for (int second = 0; s.size() < (1u << 20); ++second) {
    for (int i = 0; i < 73; ++i) s += kVdm[i % 3];
    char rmc[96];
    std::snprintf(rmc, sizeof rmc, "$GPRMC,%02d%02d%02d,A,5321.6802,N,00630.3372,W,0.02,31.66,280511,,,A*43\r\n",
                  second / 3600 % 24, second / 60 % 60, second % 60);
    s += rmc;
  }
  return s;
}

void BM_PacketManager(benchmark::State& state) {
  const std::string stream = ReceiverStream();
  packettest::TForm form;
  form.AddMainDetectors();
  form.port->SetOpen(true);
  for (auto _ : state) packettest::Feed(*form.port, stream);
  // Both power-up lines are found in every round.
  state.counters["packets/round"] = static_cast<double>(form.events.size()) / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(BM_PacketManager)->Unit(benchmark::kMillisecond);

// A receiver's line cut off and followed by noise that never holds CR LF: the
// baud detector collects all of it (the stepped clock never times it out).
void BM_UnterminatedLine(benchmark::State& state) {
  const std::string line = "!PAIS,BAUD," + std::string(10u << 20, 'x');
  for (auto _ : state) {
    packettest::TForm form;
    form.AddMainDetectors();
    form.port->SetOpen(true);
    packettest::Feed(*form.port, line);
    benchmark::DoNotOptimize(form.Manager()->BufferLength());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(BM_UnterminatedLine)->Unit(benchmark::kMillisecond);

void BM_MemchrCeiling(benchmark::State& state) {
  const std::string stream = ReceiverStream();
  for (auto _ : state) {
    for (std::size_t at = 0; at < stream.size(); at += port::kRingSize) {
      const std::size_t n = std::min<std::size_t>(port::kRingSize, stream.size() - at);
      benchmark::DoNotOptimize(std::memchr(stream.data() + at, '\x01', n));
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(BM_MemchrCeiling)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
