/*
 * Lets a test play both the device and the user-interface thread. Bytes given to Feed go through
 * the port's dispatcher, whose pass leads to the detectors, and their handlers append to the
 * form's event list. The hand-over keeps two queues under one mutex: synchronized jobs, whose
 * callers block until served, and posted jobs, which wait until the test runs them. The thread
 * that constructs the hand-over must therefore keep serving while another thread synchronizes.
 */
#include "tests/packet/PacketTestSupport.h"

#include <algorithm>

#include "packet/PacketManagerList.h"
#include "port/ComDispatcher.h"

namespace packettest {

// The loop body runs at least once, so empty input still makes one pass. A batch of kRingSize + 1
// bytes takes two passes, the second with one byte.
void Feed(port::TCustomComPort& p, std::string_view bytes) {
  do {
    const auto n = std::min<std::size_t>(bytes.size(), port::kRingSize);
    p.Dispatcher()->Receive(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(n));
    p.Dispatcher()->Pass();
    bytes.remove_prefix(n);
  } while (!bytes.empty());
}

void Pass(port::TCustomComPort& p) { p.Dispatcher()->Pass(); }

// The hook serves jobs while this thread waits; otherwise it and a thread blocked in Synchronize
// could wait for each other.
TTestHandOver::TTestHandOver() : ui_(std::this_thread::get_id()) {
  packet::SetHandOver(this);
  port::SetWaitHook([this] {
    if (InUiThread()) ServePending();
  });
}

// Leftover jobs run while the hand-over is still installed. The hook captures this, so it must go
// before the members do.
TTestHandOver::~TTestHandOver() {
  RunPosted();
  port::SetWaitHook({});
  packet::SetHandOver(nullptr);
}

bool TTestHandOver::InUiThread() const { return std::this_thread::get_id() == ui_; }

void TTestHandOver::Synchronize(const std::function<void()>& fn) {
  auto job = std::make_shared<TJob>(TJob{fn});
  std::unique_lock lock(mutex_);
  waiting_.push_back(job);
  cv_.notify_all();
  cv_.wait(lock, [&] { return job->done; });
}

void TTestHandOver::Post(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  posted_.push_back(std::move(fn));
  ++postCount_;
}

void TTestHandOver::ServePending() {
  for (;;) {
    std::shared_ptr<TJob> job;
    {
      std::lock_guard lock(mutex_);
      if (waiting_.empty()) return;
      job = waiting_.front();
      waiting_.pop_front();
    }
    // Runs unlocked, so the job may itself post. Done is set only after afterJob, under the lock,
    // so the waiter cannot miss it.
    job->fn();
    if (afterJob) afterJob();
    std::lock_guard lock(mutex_);
    job->done = true;
    cv_.notify_all();
  }
}

// Also runs jobs posted by the jobs it runs, and counts them.
int TTestHandOver::RunPosted() {
  int ran = 0;
  for (;;) {
    std::function<void()> fn;
    {
      std::lock_guard lock(mutex_);
      if (posted_.empty()) return ran;
      fn = std::move(posted_.front());
      posted_.pop_front();
    }
    fn();
    ++ran;
  }
}

// Counts posts ever made; running jobs does not lower it.
int TTestHandOver::PostCount() const {
  std::lock_guard lock(mutex_);
  return postCount_;
}

int TTestHandOver::WaitingSynchronize() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(waiting_.size());
}

bool TTestHandOver::WaitFor(const std::function<bool()>& done, std::chrono::seconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    ServePending();
    std::unique_lock lock(mutex_);
    // Waking early is harmless, as done() is checked again each round.
    cv_.wait_for(lock, std::chrono::milliseconds(1));
  }
  return true;
}

void ConfigureMainDetector(packet::TDataPacket& d, const std::string& startString) {
  d.SetStartCond(packet::scString);
  d.SetStartString(startString);
  d.SetEndCond({packet::ecString});
  d.SetEndString("\r\n");
  d.SetIgnoreCase(true);
  d.SetIncludeStrings(true);
  d.SetAutoEnable(true);
  d.SetTimeOut(2184);
  d.SetPacketSize(0);
}

TForm::TForm() : port(new TFakePort(&owner)) { port->SetClock(clock); }

TForm::~TForm() = default;

packet::TDataPacket* TForm::AddDetector(const std::string& name) {
  auto* d = new packet::TDataPacket(&owner);
  d->SetName(name);
  d->SetComPort(port);
  d->OnStringPacket = [this](port::TComponent* sender, const std::string& data) {
    events.push_back(TEvent{sender->Name(), "packet", data});
  };
  d->OnTimeout = [this](port::TComponent* sender) { events.push_back(TEvent{sender->Name(), "timeout", ""}); };
  return d;
}

void TForm::AddMainDetectors() {
  baud = AddDetector("baud");
  ConfigureMainDetector(*baud, "!PAIS,BAUD");
  gprmc = AddDetector("gprmc");
  ConfigureMainDetector(*gprmc, "$GPRMC,000000");
  baud->SetEnabled(true);
  gprmc->SetEnabled(true);
}

packet::TDataPacketManager* TForm::Manager() const { return packet::PacketManagers().FindByPort(port); }

}  // namespace packettest
