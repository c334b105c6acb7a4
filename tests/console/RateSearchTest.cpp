// The search for a running receiver's rate, on a line played out in
// simulated time: a receiver's sentences back to back (a full line, where
// timing has no slack), read through an adapter that hands them over in
// packets, with what its buffer held at each switch in front, and bursts of
// noise. The search gets the time of each delivery, never the wall clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "app/listening/RateSearch.h"
#include "app/sentences/Sentence.h"

using listening::TRateSearch;
using listening::TSearchStep;

namespace {

const std::vector<int> kAllRates = {4800, 38400, 9600, 19200, 57600, 115200};

std::string Sentence(const std::string& body) {
  static const char* hex = "0123456789ABCDEF";
  const unsigned sum = sentences::Checksum(body.substr(1));
  return body + '*' + hex[sum >> 4] + hex[sum & 15] + "\r\n";
}

// What the receiver sends, over and over.
const std::string& Stream() {
  static const std::string stream =
      Sentence("$GPRMC,120000,A,5400.000,N,01000.000,E,5.0,90.0,010126,,,A") +
      Sentence("!AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0") +
      Sentence("!AIVDM,1,1,,B,15MgK45P3@G?fl0E`JbR0OwT0@MS,0") +
      Sentence("!AIVDM,1,1,,A,14eG;o@034o8sd<L9i:a;WF>062D,0");
  return stream;
}

// What a port at a wrong rate, or any port in a burst of noise, reads.
std::uint8_t Garbage(std::int64_t index) {
  static const std::uint8_t bytes[] = {0x80, 0xF0, 0x00, 0xFE, 0x81, 0x9C, 0xE7};
  return bytes[index % 7];
}

struct TLineSetup {
  int rate;                                                    // the receiver's
  std::int64_t packetMs;                                       // the adapter hands over this often
  std::size_t packetBytes = std::numeric_limits<std::size_t>::max();  // at most this much each time
  std::size_t bufferedAtSwitch = 0;  // read at the rate before, handed over after a switch
  int rateBefore = 0;                // the port's rate before the search (0: the first rate)
  std::int64_t noiseUntilMs = 0;     // a burst of noise from the start
};

struct TEnd {
  listening::TSearchStep step;
  int rate;
  std::int64_t atMs;
};

class TSimulatedLine {
public:
  explicit TSimulatedLine(const TLineSetup& setup, std::vector<int> rates = kAllRates)
      : setup_(setup), search_(std::move(rates), 0) {}

  // Runs the search until it ends or untilMs passes.
  TEnd Run(std::int64_t untilMs) {
    std::int64_t now = 0;
    Switch(now, setup_.rateBefore != 0 ? setup_.rateBefore : search_.Rate());
    while (now < untilMs) {
      now += setup_.packetMs;
      Produce(now);
      const std::size_t count = std::min(queue_.size(), setup_.packetBytes);
      if (count == 0) continue;
      const std::vector<std::uint8_t> packet(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
      const listening::TSearchStep step = search_.Deliver(now, packet.data(), packet.size());
      if (step == listening::TSearchStep::kSwitch) {
        ++switches_;
        now += kOpeningMs;
        Switch(now, readRate_);
      } else if (step != listening::TSearchStep::kListening) {
        return {step, search_.Rate(), now};
      }
    }
    return {listening::TSearchStep::kListening, search_.Rate(), now};
  }

  int Switches() const { return switches_; }

private:
  static constexpr std::int64_t kOpeningMs = 3;

  // The port opens at the search's rate; the adapter's buffer still holds
  // what it read at rateBefore.
  void Switch(std::int64_t now, int rateBefore) {
    queue_.clear();
    for (std::size_t i = 0; i < setup_.bufferedAtSwitch; ++i)
      queue_.push_back(rateBefore == setup_.rate ? Stream()[(streamAt_ + i) % Stream().size()] : Garbage(static_cast<std::int64_t>(i)));
    readRate_ = search_.Rate();
    producedMs_ = now;
    search_.Switched(now);
  }

  // Bytes whose last bit is on the wire by now, as the port reads them.
  void Produce(std::int64_t now) {
    auto bytesBy = [](std::int64_t ms, int rate) { return ms * rate / 10000; };
    const bool clean = readRate_ == setup_.rate && now > setup_.noiseUntilMs;
    const std::int64_t count = bytesBy(now, readRate_) - bytesBy(producedMs_, readRate_);
    for (std::int64_t i = 0; i < count; ++i)
      queue_.push_back(clean ? Stream()[streamAt_++ % Stream().size()] : Garbage(i));
    if (!clean) streamAt_ += static_cast<std::size_t>(bytesBy(now, setup_.rate) - bytesBy(producedMs_, setup_.rate));
    producedMs_ = now;
  }

  TLineSetup setup_;
  listening::TRateSearch search_;
  int readRate_ = 0;
  std::int64_t producedMs_ = 0;
  std::size_t streamAt_ = 0;
  std::deque<std::uint8_t> queue_;
  int switches_ = 0;
};

std::string Describe(const TLineSetup& s) {
  return "receiver at " + std::to_string(s.rate) + ", packets every " + std::to_string(s.packetMs) + " ms" +
         (s.packetBytes != std::numeric_limits<std::size_t>::max() ? " of " + std::to_string(s.packetBytes) + " bytes"
                                                                   : "") +
         ", " + std::to_string(s.bufferedAtSwitch) + " bytes buffered at each switch" +
         (s.rateBefore ? ", read at " + std::to_string(s.rateBefore) + " before" : "");
}

// A right rate is proven whatever the adapter's packets, also with the bytes
// its buffer held (read at the wrong rate before) in front at each switch.
TEST(RateSearch, ProvesTheRightRateThroughAnyAdaptersPackets) {
  for (const int rate : {4800, 38400, 115200}) {
    for (const TLineSetup adapter : {
             TLineSetup{rate, 1},                // a pseudo-terminal, a UART's FIFO
             TLineSetup{rate, 1, 62, 4096},      // a USB adapter polled every frame, a big buffer
             TLineSetup{rate, 16, 62, 128},      // its latency timer at 16 ms
             TLineSetup{rate, 16, 4096, 4096},   // several packets a frame
             TLineSetup{rate, 250, 4096, 128},   // a far longer latency timer
         }) {
      SCOPED_TRACE(Describe(adapter));
      TSimulatedLine line(adapter);
      const TEnd end = line.Run(60000);
      EXPECT_EQ(end.step, listening::TSearchStep::kProven);
      EXPECT_EQ(end.rate, rate);
      EXPECT_LT(end.atMs, listening::kGiveUpAfter.count()) << "in the first round";
    }
  }
}

// The port was at the receiver's rate before (an earlier run, or a rate
// given up in the middle of a burst): its adapter's buffer, or the backlog of
// a port nobody read, holds whole sentences at that rate, handed over right
// after the switch to the next rate, as fast as the bus goes. They prove
// nothing at the rate they come at.
TEST(RateSearch, BytesOnTheirWayBeforeTheSwitchProveNoRate) {
  for (const int rate : {38400, 115200}) {
    for (const TLineSetup stale : {
             TLineSetup{rate, 1, std::numeric_limits<std::size_t>::max(), 200, rate},  // at once
             TLineSetup{rate, 1, 62, 4096, rate},                                    // a big buffer, packet by packet
             TLineSetup{rate, 1, 256, 65536, rate},  // a long backlog, as fast as a UART's driver reads it
             TLineSetup{rate, 16, 62, 128, rate},
             TLineSetup{rate, 250, 4096, 4096, rate},
         }) {
      SCOPED_TRACE(Describe(stale));
      TSimulatedLine line(stale, {4800, rate});
      const TEnd end = line.Run(60000);
      EXPECT_EQ(end.step, listening::TSearchStep::kProven);
      EXPECT_EQ(end.rate, rate) << "proven with the bytes of the rate before";
      EXPECT_EQ(line.Switches(), 1);
    }
  }
}

// A burst of noise shows every rate wrong while it lasts; the rates are
// tried again until it has passed. Noise alone ends the search once the time
// is up, within about 15 s.
TEST(RateSearch, TriesTheRatesAgainThroughABurstOfNoiseAndGivesUpOnNoiseAlone) {
  for (const int rate : {4800, 38400}) {
    for (const std::int64_t burstMs : {1000, 3000, 5000}) {
      TLineSetup setup{rate, 16, 62, 128};
      setup.noiseUntilMs = burstMs;
      SCOPED_TRACE(Describe(setup) + ", a burst of noise for " + std::to_string(burstMs) + " ms");
      TSimulatedLine line(setup);
      const TEnd end = line.Run(60000);
      EXPECT_EQ(end.step, listening::TSearchStep::kProven);
      EXPECT_EQ(end.rate, rate);
      EXPECT_GT(end.atMs, burstMs);
      EXPECT_GT(line.Switches(), static_cast<int>(kAllRates.size())) << "went round the rates again";
    }
  }
  for (const std::int64_t packetMs : {1, 16, 250}) {
    TLineSetup noise{38400, packetMs};
    noise.noiseUntilMs = std::numeric_limits<std::int64_t>::max();
    SCOPED_TRACE(Describe(noise) + ", noise only");
    TSimulatedLine line(noise);
    const TEnd end = line.Run(60000);
    EXPECT_EQ(end.step, listening::TSearchStep::kNoNmea);
    EXPECT_GE(end.atMs, listening::kGiveUpAfter.count());
    EXPECT_LE(end.atMs, 15000);
    EXPECT_EQ(end.rate, kAllRates.back()) << "the round ended";
  }
}

TEST(RateSearch, OneRateIsTriedAgainAndAgain) {
  TLineSetup noise{4800, 16};
  noise.noiseUntilMs = 2000;
  TSimulatedLine line(noise, {4800});
  const TEnd end = line.Run(60000);
  EXPECT_EQ(end.step, listening::TSearchStep::kProven);
  EXPECT_EQ(end.rate, 4800);
  EXPECT_GT(line.Switches(), 1);
}

}  // namespace

namespace {

// Whatever of the proving delivery the proof did not need is told, from
// the line after the proof on, so that the listening that follows gets it.
TEST(RateSearch, TellsWhatOfTheProvingDeliveryCameAfterTheProof) {
  const std::string proof = Sentence("$GPRMC,120000,A,5400.000,N,01000.000,E,5.0,90.0,010126,,,A") +
                            Sentence("!AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0");
  for (const std::string& after : {std::string(), std::string("!AIVDM,1,1,,B,15Mg"), Stream()}) {
    listening::TRateSearch search({38400}, 0);
    search.Switched(0);
    const std::string delivery = proof + after;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(delivery.data());
    ASSERT_EQ(search.Deliver(1000, bytes, delivery.size()), listening::TSearchStep::kProven);
    EXPECT_EQ(search.AfterProof(), after.size());
  }
}

}  // namespace
