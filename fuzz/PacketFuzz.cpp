// Arbitrary bytes in arbitrary batches through detectors. Input: steps (see
// FuzzSteps.h) through the main window's two detectors; or, after a first
// byte 0xFD, detectors built from the next bytes and then the steps (see
// ConfiguredDetectors.h).
//
// The main window's two detectors:
// Checked after every batch: every packet starts with its detector's start
// string and ends with CR LF, packets come from the stream in order without
// sharing a byte, and the manager keeps no more than a partial start string
// (plus, while one collects, the bytes from the batch its collection began in).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "fuzz/ConfiguredDetectors.h"
#include "fuzz/FuzzSteps.h"
#include "packet/PacketManagerList.h"
#include "tests/packet/PacketTestSupport.h"

namespace {

using packettest::TForm;

constexpr int kLongestStart = 13;  // "$GPRMC,000000"

using fuzzsteps::Fail;

bool StartsWithFolded(const std::string& data, const std::string& start) {
  if (data.size() < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i)
    if (packet::AsciiUpper(static_cast<std::uint8_t>(data[i])) != static_cast<std::uint8_t>(start[i])) return false;
  return true;
}

int FuzzMainDetectors(const std::uint8_t* data, std::size_t size) {
  std::string stream;        // every byte fed so far
  std::size_t cursor = 0;    // where the next packet may begin at the earliest
  std::size_t collectFrom = 0;  // stream size before the batch a collection began in
  bool collecting = false;

  TForm form;
  form.AddMainDetectors();
  form.port->SetOpen(true);
  packet::TDataPacketManager* m = form.Manager();

  std::size_t checked = 0;
  std::size_t i = 0;
  while (i < size) {
    const fuzzsteps::TStep step = fuzzsteps::NextStep(data, size, i);
    if (step.timeOut) {
      form.clock.Advance(2185 * port::kTickMs + 1);
      packettest::Pass(*form.port);
      // The user enables a detector that timed out again.
      form.baud->SetEnabled(true);
      form.gprmc->SetEnabled(true);
    } else {
      const std::size_t before = stream.size();
      stream += step.batch;
      packettest::Feed(*form.port, step.batch);
      if (m->Collector() == nullptr) {
        collecting = false;
      } else if (!collecting) {
        collecting = true;
        collectFrom = before;
      }
    }

    for (; checked < form.events.size(); ++checked) {
      const auto& e = form.events[checked];
      if (e.kind != "packet") continue;
      const std::string start = e.detector == "baud" ? "!PAIS,BAUD" : "$GPRMC,000000";
      if (!StartsWithFolded(e.data, start)) Fail("a packet without its start string");
      if (e.data.size() < start.size() + 2 || e.data.compare(e.data.size() - 2, 2, "\r\n") != 0)
        Fail("a packet without CR LF at its end");
      const auto at = stream.find(e.data, cursor);
      if (at == std::string::npos) Fail("a packet that is not in the stream after the previous one");
      cursor = at + e.data.size();
    }

    const std::size_t length = static_cast<std::size_t>(m->BufferLength());
    if (!collecting && length >= static_cast<std::size_t>(kLongestStart)) Fail("bytes kept with no use");
    if (collecting && length > kLongestStart + (stream.size() - collectFrom)) Fail("the buffer outgrew the collection");
    if (m->BufferLength() > m->BufferCapacity()) Fail("length beyond capacity");
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0 && data[0] == kConfiguredMark) return FuzzConfiguredDetectors(data + 1, size - 1);
  return FuzzMainDetectors(data, size);
}
