#pragma once
// The search for a running receiver's rate on one port, in plain calls with
// the time passed in: each rate is listened to until its bytes prove it or
// show it wrong (a sentence reader, fed only the bytes that may be evidence
// of that rate: FreshBytes.h). A wrong rate moves on to the next.
//
// After the last rate the rates are tried again, for as long as bytes come
// and no rate is proven: a burst of noise (a bilge pump starting, a VHF
// radio transmitting) shows every rate wrong while it lasts, some for
// seconds. Once kGiveUpAfter has passed since the start, the round that ends
// is the last: no NMEA at any rate.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/listening/FreshBytes.h"
#include "app/sentences/SentenceReader.h"

namespace listening {

inline constexpr std::chrono::milliseconds kGiveUpAfter{10000};

// The rates a running receiver is searched at, in order: the receiver's own
// two first.
inline const std::vector<int> kLiveRates = {4800, 38400, 9600, 19200, 57600, 115200};

enum class TSearchStep {
  kListening,  // on the same rate
  kSwitch,     // open the port at Rate(), then call Switched
  kProven,     // NMEA at Rate()
  kNoNmea,     // every rate shown wrong, and the time is up
};

class TRateSearch {
public:
  // rates is not empty; the search is at the first.
  TRateSearch(std::vector<int> rates, std::int64_t startMs);

  int Rate() const { return rates_[index_]; }
  // The port reads at Rate() from nowMs on.
  void Switched(std::int64_t nowMs);
  // Bytes delivered at nowMs, in order.
  TSearchStep Deliver(std::int64_t nowMs, const std::uint8_t* bytes, std::size_t count);

  // The sentences read at Rate() (its proof, once proven).
  const sentences::TSentenceReader& Reader() const { return reader_; }
  // Once proven: how many bytes at the end of the proving delivery came
  // after the proof, unread; they begin a line.
  std::size_t AfterProof() const { return afterProof_; }

private:
  std::vector<int> rates_;
  std::int64_t startMs_;
  std::size_t index_ = 0;
  TFreshBytes fresh_;
  sentences::TSentenceReader reader_;
  std::size_t afterProof_ = 0;
};

}  // namespace listening
