#pragma once
// The search for a running receiver on several ports at once: one listener
// per port (LiveListener.h), all on one loop, sending nothing. It only
// gathers what each port gave; what is shown of it, and when, is the
// caller's: --live --port all names each port as it comes, --health takes
// the one port where a rate is proven.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/listening/CheckPort.h"
#include "app/listening/ListenLoop.h"
#include "app/listening/LiveListener.h"

namespace listening {

// What one port gave.
struct TPortTried {
  TCheckPort port;
  // Its outcome; a port that would not open is kFailed. None while it is
  // listened to, or when the search ended first (--timeout, a stop).
  std::optional<TLiveResult> result;
  // While listened to, or when the search ended first.
  bool heardBytes = false;
  int baud = 0;  // the rate listened at
};

struct TSearchOutcome {
  std::vector<TPortTried> tried;  // in the order of the ports given
  bool timedOut = false;          // ended by its time limit, some ports without a result

  // The ports where a rate is proven, in order.
  std::vector<const TPortTried*> Proven() const;
};

class TReceiverSearch {
public:
  // Nothing opens yet. rates is not empty; timeout, if given, bounds the
  // whole search.
  TReceiverSearch(TListenLoop& loop, std::vector<TCheckPort> ports, std::vector<int> rates,
                  std::optional<std::chrono::milliseconds> timeout);
  ~TReceiverSearch();
  TReceiverSearch(const TReceiverSearch&) = delete;
  TReceiverSearch& operator=(const TReceiverSearch&) = delete;

  // On the loop's thread: each port's result as it comes (one that will not
  // open already within Start); each switch of a port to its next rate; the
  // end, once every port has a result or the time is up (within Start when
  // no port opens). Set before Start.
  std::function<void(const TPortTried& tried)> OnPortDone;
  std::function<void()> OnRateSwitched;
  std::function<void()> OnEnded;

  // Opens every port at the first rate.
  void Start();
  // Ends the search now, every port closed; OnEnded does not run.
  void End();

  bool Ended() const { return ended_; }
  // Ports still listened to.
  std::size_t Listening() const;
  // What each port gave so far; the rate and the bytes heard are those of
  // the moment.
  const TSearchOutcome& Outcome();

private:
  void ResultArrived(std::size_t index, const TLiveResult& result);
  void TimedOut();
  void EndWhenAllDone();

  std::vector<std::unique_ptr<TLiveListener>> listeners_;
  TSearchOutcome outcome_;
  std::optional<std::chrono::milliseconds> timeout_;
  std::unique_ptr<TListenTimer> timer_;
  bool ended_ = false;
};

}  // namespace listening
