/*
 * Feeds arbitrary bytes to detectors whose settings come from the same input, and aborts on a
 * broken invariant. A header reader hands out the settings byte by byte, each detector is
 * configured and then enabled on one open port, and the bytes after the header are played as steps
 * of data or of elapsed time. After each step the form's new events are compared with the stream
 * fed so far and with the settings of the detector that raised them.
 */
#include "fuzz/ConfiguredDetectors.h"

#include <string>
#include <vector>

#include "fuzz/FuzzSteps.h"
#include "packet/PacketErrors.h"
#include "packet/PacketManagerList.h"
#include "packet/Pattern.h"
#include "tests/packet/PacketTestSupport.h"

namespace {

using fuzzsteps::Fail;

// The header's bytes, read past their end as zeros.
class THeader {
public:
  THeader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // Past the end it gives 0 without moving on, so a short input still configures every detector.
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // The length is 0 to 7: a byte of 0x0B takes the next three bytes, zeros included.
  std::string Text() {
    const std::size_t length = Byte() & 7u;
    std::string text;
    for (std::size_t n = 0; n < length; ++n) text.push_back(static_cast<char>(Byte()));
    return text;
  }
  std::size_t Used() const { return at_ < size_ ? at_ : size_; }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Also run for all detectors after a time-out step; one still enabled is left alone, as SetEnabled
// does nothing for an unchanged value.
void Enable(packet::TDataPacket& detector) {
  try {
    detector.SetEnabled(true);
  } catch (const packet::EPacket&) {
    // Settings it refuses: it stays off, as the user's detector would.
  }
}

// The order of the reads is the input's format: moving one gives saved inputs another meaning.
// Flags 0x16, for example, choose a start string, both end conditions and IncludeStrings.
void Configure(packet::TDataPacket& detector, THeader& header) {
  const std::uint8_t flags = header.Byte();
  detector.SetStartCond((flags & 1u) != 0 ? packet::scAnyData : packet::scString);
  const bool endString = (flags & 2u) != 0;
  const bool endSize = (flags & 4u) != 0;
  detector.SetEndCond(endString && endSize ? packet::TPacketEndSet{packet::ecString, packet::ecPacketSize}
                      : endString          ? packet::TPacketEndSet{packet::ecString}
                      : endSize            ? packet::TPacketEndSet{packet::ecPacketSize}
                                           : packet::TPacketEndSet{});
  detector.SetIgnoreCase((flags & 8u) != 0);
  detector.SetIncludeStrings((flags & 16u) != 0);
  detector.SetAutoEnable((flags & 32u) != 0);
  detector.SetStartString(header.Text());
  detector.SetEndString(header.Text());
  detector.SetPacketSize(header.Byte());
  // At most 255 ticks; the time-out step below counts on that.
  detector.SetTimeOut(header.Byte());
}

// Each pattern position is held against one byte of data, under the detector's own letter-case
// setting. An empty pattern matches anything.
bool BeginsWithMatch(const std::string& data, const packet::TDataPacket& detector) {
  const packet::TPattern start = packet::CompilePattern(detector.StartString(), detector.IgnoreCase());
  if (data.size() < static_cast<std::size_t>(start.Size())) return false;
  for (int i = 0; i < start.Size(); ++i)
    if (!start.Matches(i, static_cast<std::uint8_t>(data[static_cast<std::size_t>(i)]), detector.IgnoreCase()))
      return false;
  return true;
}

}  // namespace

int FuzzConfiguredDetectors(const std::uint8_t* data, std::size_t size) {
  THeader header(data, size);
  packettest::TForm form;
  // Open first: enabling then checks the settings at once, where it can be
  // refused one detector at a time.
  form.port->SetOpen(true);
  std::vector<packet::TDataPacket*> detectors;
  const int count = 1 + (header.Byte() & 3);
  for (int n = 0; n < count; ++n) {
    // Named by its index in the vector, which the event check turns back into a number.
    packet::TDataPacket* detector = form.AddDetector(std::to_string(n));
    Configure(*detector, header);
    Enable(*detector);
    detectors.push_back(detector);
  }
  packet::TDataPacketManager* m = form.Manager();

  std::string stream;
  std::size_t checked = 0;
  std::size_t i = header.Used();
  while (i < size) {
    const fuzzsteps::TStep step = fuzzsteps::NextStep(data, size, i);
    if (step.timeOut) {
      // Just over 256 ticks, so past the longest time-out a header byte can set.
      form.clock.Advance(256 * port::kTickMs + 1);
      packettest::Pass(*form.port);
      for (packet::TDataPacket* detector : detectors) Enable(*detector);
    } else {
      stream += step.batch;
      packettest::Feed(*form.port, step.batch);
    }

    // The index is kept between steps, so each event is checked once.
    for (; checked < form.events.size(); ++checked) {
      const auto& e = form.events[checked];
      if (e.kind != "packet") continue;
      // Found anywhere in the stream will do: neither order nor overlap is checked here, and an
      // empty packet passes.
      if (stream.find(e.data) == std::string::npos) Fail("a packet that is not bytes of the stream");
      const packet::TDataPacket& detector = *detectors[static_cast<std::size_t>(std::stoi(e.detector))];
      if (detector.StartCond() == packet::scString && detector.IncludeStrings() && !BeginsWithMatch(e.data, detector))
        Fail("a packet that does not begin with its start string");
    }
    if (m != nullptr && m->BufferLength() > m->BufferCapacity()) Fail("length beyond capacity");
  }
  // Detectors may still raise events while the form is being destroyed (its
  // detectors going, its port closing), after the form's record of them is
  // gone: the handlers go first, as the programs' do.
  for (packet::TDataPacket* detector : detectors) {
    detector->OnStringPacket = nullptr;
    detector->OnTimeout = nullptr;
  }
  return 0;
}
