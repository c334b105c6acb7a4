#pragma once
// The fuzz targets' input after its header: steps, each a control byte and
// the batch of received bytes it announces (1 to 192, or 256 times 1 to 63),
// or control 0xFF alone: time passes until collections time out.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzsteps {

// A broken invariant: told, then the fuzzer's finding.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

struct TStep {
  bool timeOut = false;
  std::string batch;
};

// The step at data[i], i < size; i moves past it.
inline TStep NextStep(const std::uint8_t* data, std::size_t size, std::size_t& i) {
  const std::uint8_t control = data[i++];
  if (control == 0xFF) return {true, {}};
  const std::size_t want = control < 0xC0 ? control + 1u : (control - 0xBFu) * 256u;
  const std::size_t n = std::min(want, size - i);
  TStep step{false, std::string(reinterpret_cast<const char*>(data + i), n)};
  i += n;
  return step;
}

}  // namespace fuzzsteps
