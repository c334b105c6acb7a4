#include "app/listening/LiveListener.h"

#include "app/listening/CheckPortComponent.h"
#include "port/ComDispatcher.h"

namespace listening {

TLiveListener::TLiveListener(TListenLoop& loop, TCheckPort port, std::vector<int> rates, TResultHandler onResult)
    : loop_(loop),
      port_(std::move(port)),
      rates_(std::move(rates)),
      onResult_(std::move(onResult)),
      silence_(loop.NewTimer([this] { Finish(Outcome(TLiveResult::kSilent)); })) {
  components_ = std::make_unique<port::TComponent>(nullptr);
  comPort_ = AddCheckPortComponent(*components_, port_, rates_.front());
  comPort_->OnDeviceGone = [this](port::TComponent*) { DeviceGone(); };
}

TLiveListener::~TLiveListener() {
  comPort_->OnDeviceGone = nullptr;
  Close();
}

int TLiveListener::Baud() const { return search_ ? search_->Rate() : rates_.front(); }

TLiveResult TLiveListener::Outcome(TLiveResult::TKind kind) const {
  TLiveResult result;
  result.kind = kind;
  result.baud = Baud();
  return result;
}

void TLiveListener::Open() {
  startMs_ = clock_.NowMs();
  search_.emplace(rates_, startMs_);
  OpenAtSearchRate();
}

void TLiveListener::Close() {
  silence_->Stop();
  listeningOn_ = false;
  if (comPort_->Open()) comPort_->SetOpen(false);
}

void TLiveListener::OpenAtSearchRate() {
  Close();
  ++opening_;
  comPort_->SetBaud(Baud());
  comPort_->SetOpen(true);
  search_->Switched(clock_.NowMs());
  silence_->Start(kSilentLineAfter);

  port::TComDispatcher* dispatcher = comPort_->Dispatcher();
  const std::weak_ptr<bool> alive = alive_;
  const unsigned opening = opening_;
  // On the dispatcher thread: take every unread byte, stamped as it is read,
  // queue it in order, and wake the loop to take it, unless the owner takes
  // what is heard on its own timer.
  dispatcher->AddEventTrigger(this, [this, dispatcher, alive, opening](int notice, std::intptr_t unread,
                                                                        std::intptr_t) {
    if (notice != port::kNoticeDataAvailable || unread <= 0) return;
    const std::int64_t atMs = clock_.NowMs();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(unread));
    if (dispatcher->CopyUnread(bytes.data(), static_cast<int>(unread)) < 0) return;
    {
      std::lock_guard lock(queuedMutex_);
      queued_.push_back({opening, atMs, std::move(bytes)});
    }
    if (!wakesForEachDelivery_.load()) return;
    loop_.Post([this, alive] {
      if (alive.lock()) TakeQueued();
    });
  });
}

void TLiveListener::TakeQueued() {
  std::deque<TQueued> taken;
  {
    std::lock_guard lock(queuedMutex_);
    taken.swap(queued_);
  }
  const std::weak_ptr<bool> alive = alive_;
  for (const TQueued& q : taken) {
    BytesArrived(q.opening, q.atMs, q.bytes);
    if (!alive.lock()) return;
  }
}

void TLiveListener::TakeHeard() {
  if (listeningOn_) TakeQueued();
}

void TLiveListener::BytesArrived(unsigned opening, std::int64_t atMs, const std::vector<std::uint8_t>& bytes) {
  if (opening != opening_) return;
  if (listeningOn_) {
    OnHeardAfterProof(atMs, bytes);
    return;
  }
  if (finished_) return;
  heardBytes_ = true;
  silence_->Start(kSilentLineAfter);
  switch (search_->Deliver(atMs, bytes.data(), bytes.size())) {
    case TSearchStep::kListening:
      return;
    case TSearchStep::kProven:
    {
      TLiveResult proven = Outcome(TLiveResult::kProven);
      proven.sentences = search_->Reader().Sentences();
      proven.types = search_->Reader().Types();
      const std::size_t afterProof = search_->AfterProof();
      // Known before the result is told: a --live handler may end this
      // listener; one that listens on keeps it.
      const bool listensOn = static_cast<bool>(OnHeardAfterProof);
      Finish(proven);
      // The rest of the proving delivery is the first that is listened to.
      if (listensOn && afterProof > 0)
        OnHeardAfterProof(atMs, std::vector<std::uint8_t>(bytes.end() - static_cast<std::ptrdiff_t>(afterProof),
                                                          bytes.end()));
    }
      return;
    case TSearchStep::kNoNmea:
      Finish(Outcome(TLiveResult::kNoNmea));
      return;
    case TSearchStep::kSwitch:
      try {
        OpenAtSearchRate();
      } catch (...) {
        // Another program took the port between two rates, say.
        TLiveResult failed = Outcome(TLiveResult::kFailed);
        failed.failure = std::current_exception();
        Finish(failed);
        return;
      }
      if (OnRateSwitched) OnRateSwitched();
      return;
  }
}

void TLiveListener::DeviceGone() {
  if (listeningOn_) {
    // After the proof: told as a result of its own, after what came before.
    TakeQueued();
    Close();
    onResult_(*this, Outcome(TLiveResult::kGone));
    return;
  }
  Finish(Outcome(TLiveResult::kGone));
}

void TLiveListener::Finish(TLiveResult result) {
  if (finished_) return;
  finished_ = true;
  if (result.kind == TLiveResult::kProven && OnHeardAfterProof) {
    silence_->Stop();
    listeningOn_ = true;
    if (heardOnOwnersTimer_) wakesForEachDelivery_ = false;
  } else {
    Close();
  }
  result.ms = clock_.NowMs() - startMs_;
  onResult_(*this, result);
}

}  // namespace listening
