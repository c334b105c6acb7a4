#pragma once
// Listening to a running receiver on one port, one rate after another,
// sending nothing: the bytes read at each rate, stamped when they are read,
// go to the rate search (RateSearch.h), which proves the rate or shows it
// wrong; a wrong rate makes the port reopen at the next. A line that stays
// silent stays on its rate: switching could tell nothing.
//
// Runs on the console loop's thread; the port's dispatcher thread only
// copies and stamps the bytes and posts them there.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/listening/CheckPort.h"
#include "app/listening/ListenLoop.h"
#include "app/listening/RateSearch.h"
#include "port/Clock.h"
#include "port/ComPort.h"
#include "port/Component.h"

namespace listening {

// No byte at all for this long: the line is silent.
inline constexpr std::chrono::milliseconds kSilentLineAfter{5000};

struct TLiveResult {
  enum TKind {
    kProven,  // NMEA at baud
    kSilent,  // no byte for kSilentLineAfter
    kNoNmea,  // bytes, but every rate tried showed wrong until kGiveUpAfter
    kGone,    // the device went away
    kFailed,  // the port would not open again at the next rate: failure
  };
  TKind kind = kProven;
  int baud = 0;  // the proven rate, or the one listened at last
  int sentences = 0;
  std::set<std::string> types;  // "!AIVDM", "$GPRMC"
  long long ms = 0;             // from the start to the verdict
  std::exception_ptr failure;
};

class TLiveListener {
public:
  using TResultHandler = std::function<void(TLiveListener& listener, const TLiveResult& result)>;

  // Nothing opens yet. rates is not empty; onResult runs once, on the
  // loop's thread, and the port is closed by then; with OnHeardAfterProof
  // set, a proven rate leaves the port open, and a kGone may follow it.
  TLiveListener(TListenLoop& loop, TCheckPort port, std::vector<int> rates, TResultHandler onResult);
  ~TLiveListener();
  TLiveListener(const TLiveListener&) = delete;
  TLiveListener& operator=(const TLiveListener&) = delete;

  // Opens the port at the first rate; raises the port's failure, with the
  // port left closed.
  void Open();
  // Closes the port without a result (stopped, or the run is over).
  void Close();

  const TCheckPort& Port() const { return port_; }
  int Baud() const;
  bool HeardBytes() const { return heardBytes_; }

  // On the loop's thread, each time the port has reopened at the next rate.
  std::function<void()> OnRateSwitched;
  // Set before Open to listen on at the proven rate: on the loop's thread,
  // each delivery read after the proof, stamped on SteadyClock, in order,
  // until Close.
  std::function<void(std::int64_t atMs, const std::vector<std::uint8_t>& bytes)> OnHeardAfterProof;
  // Before Open: after the proof the loop is not woken for each delivery
  // (a full line brings hundreds a second); the owner calls TakeHeard on a
  // timer of its own, and before it closes the listener. A device that goes
  // away still has what came before it delivered first.
  void HeardOnOwnersTimer() { heardOnOwnersTimer_ = true; }
  // On the loop's thread: OnHeardAfterProof for each delivery queued since.
  void TakeHeard();

private:
  void OpenAtSearchRate();
  void TakeQueued();
  void BytesArrived(unsigned opening, std::int64_t atMs, const std::vector<std::uint8_t>& bytes);
  TLiveResult Outcome(TLiveResult::TKind kind) const;
  void Finish(TLiveResult result);
  void DeviceGone();

  TListenLoop& loop_;
  TCheckPort port_;
  std::vector<int> rates_;
  TResultHandler onResult_;
  const port::TClock& clock_ = port::SteadyClock();  // stamps the switches and the bytes

  std::unique_ptr<port::TComponent> components_;
  port::TComPort* comPort_ = nullptr;
  // Bytes posted from an earlier opening are not read at this one's rate.
  unsigned opening_ = 0;
  std::optional<TRateSearch> search_;  // from Open on
  bool heardBytes_ = false;
  bool finished_ = false;
  bool listeningOn_ = false;  // proven, and the port left open for OnHeardAfterProof
  std::int64_t startMs_ = 0;
  std::unique_ptr<TListenTimer> silence_;
  // Deliveries from the dispatcher thread, in the order they were read.
  struct TQueued {
    unsigned opening;
    std::int64_t atMs;
    std::vector<std::uint8_t> bytes;
  };
  std::mutex queuedMutex_;
  std::deque<TQueued> queued_;
  std::atomic<bool> wakesForEachDelivery_{true};
  bool heardOnOwnersTimer_ = false;
  // Jobs posted from the dispatcher thread find out whether this still lives:
  // they run on the loop's thread, as the destructor does.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace listening
