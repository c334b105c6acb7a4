/*
 * Listens on one port at each rate in turn until a single result goes to the handler. Bytes are
 * copied out on the dispatcher's thread and posted to the loop, where BytesArrived feeds the
 * reader and then waits for more, moves to the next rate or finishes. The silence timer and a
 * vanished device lead to Finish as well. Open comes first, as it sets the start that the result's
 * time is measured from.
 */
#include "app/console/LiveListener.h"

#include "app/console/CheckPortComponent.h"
#include "port/ComDispatcher.h"

namespace console {

using Clock = std::chrono::steady_clock;

TLiveListener::TLiveListener(TConsoleLoop& loop, TCheckPort port, std::vector<int> rates, TResultHandler onResult)
    : loop_(loop),
      port_(std::move(port)),
      rates_(std::move(rates)),
      onResult_(std::move(onResult)),
      silence_(loop, [this] { Finish(Outcome(TLiveResult::kSilent)); }) {
  components_ = std::make_unique<port::TComponent>(nullptr);
  // rates must not be empty: front() here and Baud() later rely on a first entry.
  comPort_ = AddCheckPortComponent(*components_, port_, rates_.front());
  comPort_->OnDeviceGone = [this](port::TComponent*) { Finish(Outcome(TLiveResult::kGone)); };
}

// Marked dead first, so that blocks still queued on the loop return without touching this object;
// the device handler is cleared before the port closes, so it cannot call back into it.
TLiveListener::~TLiveListener() {
  *alive_ = false;
  comPort_->OnDeviceGone = nullptr;
  Close();
}

int TLiveListener::Baud() const { return rates_[rateIndex_]; }

TLiveResult TLiveListener::Outcome(TLiveResult::TKind kind) const {
  TLiveResult result;
  result.kind = kind;
  result.baud = Baud();
  return result;
}

void TLiveListener::Open() {
  start_ = Clock::now();
  OpenAt(0);
}

void TLiveListener::Close() {
  silence_.Stop();
  if (comPort_->Open()) comPort_->SetOpen(false);
}

void TLiveListener::OpenAt(std::size_t rateIndex) {
  Close();
  rateIndex_ = rateIndex;
  // What was read at the previous rate must not count towards the verdict on this one.
  reader_ = {};
  // Tells this opening's bytes from those still queued from the last rate: a block tagged 1 that
  // runs once the count is 2 is dropped in BytesArrived.
  ++opening_;
  comPort_->SetBaud(Baud());
  comPort_->SetOpen(true);
  silence_.Start(kSilentLineAfter);

  port::TComDispatcher* dispatcher = comPort_->Dispatcher();
  const std::weak_ptr<bool> alive = alive_;
  const unsigned opening = opening_;
  // On the dispatcher thread: take every unread byte and hand it to the loop.
  dispatcher->AddEventTrigger(this, [this, dispatcher, alive, opening](int notice, std::intptr_t unread,
                                                                        std::intptr_t) {
    if (notice != port::kNoticeDataAvailable || unread <= 0) return;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(unread));
    if (dispatcher->CopyUnread(bytes.data(), static_cast<int>(unread)) < 0) return;
    loop_.Post([this, alive, opening, bytes = std::move(bytes)] {
      if (const auto live = alive.lock(); live && *live) BytesArrived(opening, bytes);
    });
  });
}

void TLiveListener::BytesArrived(unsigned opening, const std::vector<std::uint8_t>& bytes) {
  if (finished_ || opening != opening_) return;
  heardBytes_ = true;
  // Any bytes, NMEA or not, restart the wait, so a silent result means a full wait without a byte
  // at the current rate.
  silence_.Start(kSilentLineAfter);
  reader_.Feed(bytes.data(), bytes.size());
  switch (reader_.Verdict()) {
    case sentences::TRateVerdict::kListening:
      return;
    case sentences::TRateVerdict::kProven:
    {
      TLiveResult proven = Outcome(TLiveResult::kProven);
      proven.sentences = reader_.Sentences();
      proven.types = reader_.Types();
      Finish(proven);
    }
      return;
    case sentences::TRateVerdict::kWrongRate:
      // With two rates, a wrong one at index 0 opens index 1 (0 + 1 is not 2); a wrong one at
      // index 1 ends the search (1 + 1 is 2).
      if (rateIndex_ + 1 == rates_.size()) {
        Finish(Outcome(TLiveResult::kNoNmea));
        return;
      }
      try {
        OpenAt(rateIndex_ + 1);
      } catch (...) {
        // Another program took the port between two rates, say.
        TLiveResult failed = Outcome(TLiveResult::kFailed);
        // The exception travels in the result instead of escaping into the loop. The result's baud
        // is the rate that would not open, since OpenAt moves the index before it opens.
        failed.failure = std::current_exception();
        Finish(failed);
      }
      return;
  }
}

void TLiveListener::Finish(TLiveResult result) {
  // Silence, a lost device and a verdict can each arrive; the first wins, and the handler is
  // called once.
  if (finished_) return;
  finished_ = true;
  // Closed before the handler runs, so the port is no longer held when the result is told.
  Close();
  result.ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count();
  onResult_(*this, result);
}

}  // namespace console
