/*
 * Runs one listener per port and keeps what each gave under the port's index, which listeners_ and
 * outcome_.tried share. A result and a failed opening both go through ResultArrived; the last port
 * to finish ends the search, unless the timer does so first. Once ended_ is set, later results and
 * timeouts are ignored.
 */
#include "app/listening/ReceiverSearch.h"

#include <algorithm>

namespace listening {

// The pointers lead into tried, so they hold only while this outcome lives and its list is
// unchanged.
std::vector<const TPortTried*> TSearchOutcome::Proven() const {
  std::vector<const TPortTried*> proven;
  for (const TPortTried& t : tried)
    if (t.result && t.result->kind == TLiveResult::kProven) proven.push_back(&t);
  return proven;
}

TReceiverSearch::TReceiverSearch(TListenLoop& loop, std::vector<TCheckPort> ports, std::vector<int> rates,
                                 std::optional<std::chrono::milliseconds> timeout)
    : timeout_(timeout), timer_(loop.NewTimer([this] { TimedOut(); })) {
  for (std::size_t i = 0; i < ports.size(); ++i) {
    // The port is copied here because the listener below takes it by move.
    outcome_.tried.push_back({ports[i], std::nullopt, false, rates.front()});
    auto listener = std::make_unique<TLiveListener>(
        loop, std::move(ports[i]), rates, [this, i](TLiveListener&, const TLiveResult& r) { ResultArrived(i, r); });
    // The handler is looked up at each switch, as the caller can set it only after this
    // constructor has run.
    listener->OnRateSwitched = [this] {
      if (OnRateSwitched) OnRateSwitched();
    };
    listeners_.push_back(std::move(listener));
  }
}

TReceiverSearch::~TReceiverSearch() { End(); }

void TReceiverSearch::Start() {
  for (std::size_t i = 0; i < listeners_.size(); ++i) {
    try {
      listeners_[i]->Open();
    } catch (...) {
      TLiveResult failed;
      failed.kind = TLiveResult::kFailed;
      failed.baud = listeners_[i]->Baud();
      failed.failure = std::current_exception();
      // Ports not opened yet have no result and still count as listened to, so an early failure
      // does not end the search before the rest are tried.
      ResultArrived(i, failed);
    }
  }
  // When no port opened, the search has already ended within the loop and needs no time limit.
  if (!ended_ && timeout_) timer_->Start(*timeout_);
}

void TReceiverSearch::End() {
  ended_ = true;
  timer_->Stop();
  for (const auto& listener : listeners_) listener->Close();
}

std::size_t TReceiverSearch::Listening() const {
  return static_cast<std::size_t>(
      std::count_if(outcome_.tried.begin(), outcome_.tried.end(), [](const TPortTried& t) { return !t.result; }));
}

const TSearchOutcome& TReceiverSearch::Outcome() {
  for (std::size_t i = 0; i < listeners_.size(); ++i) {
    if (outcome_.tried[i].result) continue;
    outcome_.tried[i].heardBytes = listeners_[i]->HeardBytes();
    outcome_.tried[i].baud = listeners_[i]->Baud();
  }
  return outcome_;
}

void TReceiverSearch::ResultArrived(std::size_t index, const TLiveResult& result) {
  if (ended_) return;
  TPortTried& tried = outcome_.tried[index];
  tried.result = result;
  tried.heardBytes = listeners_[index]->HeardBytes();
  tried.baud = result.baud;
  if (OnPortDone) OnPortDone(tried);
  EndWhenAllDone();
}

void TReceiverSearch::EndWhenAllDone() {
  if (ended_ || Listening() > 0) return;
  End();
  if (OnEnded) OnEnded();
}

void TReceiverSearch::TimedOut() {
  if (ended_) return;
  Outcome();  // the rates and bytes of the ports still listened to
  outcome_.timedOut = true;
  End();
  if (OnEnded) OnEnded();
}

}  // namespace listening
