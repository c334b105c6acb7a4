#include "RunningReceiver.h"

#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "LineAtRate.h"
#include "LineTime.h"
#include "ReceiverTraffic.h"

namespace sim {

RunningReceiver::RunningReceiver(SerialOutput& output, EventLog& log, double aisPerSecond, std::uint32_t seed,
                                 const std::optional<InstallationSettings>& installation)
    : output_(output),
      log_(log),
      aisPerSecond_(aisPerSecond),
      seed_(seed),
      installation_(installation),
      thread_([this] { Run(); }) {}

RunningReceiver::~RunningReceiver() {
  {
    const std::lock_guard lock(mutex_);
    quitting_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void RunningReceiver::Start(int rate) {
  // Checked here, on the caller's thread, so that a bad rate is its error.
  [[maybe_unused]] const std::unique_ptr<LineSource> check = Lines(rate);
  {
    const std::lock_guard lock(mutex_);
    rate_ = rate;
    ++starts_;
  }
  std::string heard;
  if (installation_) {
    heard = ", " + std::to_string(InstallationTraffic(*installation_, rate, seed_).Ships()) + " ships about";
    for (const Fault fault : installation_->faults) heard += std::string(", fault ") + NameOf(fault);
    if (installation_->ownShip) heard += ", own ship";
  }
  log_.Say("Running receiver, output at " + std::to_string(rate) + " baud" + heard + ".");
  wake_.notify_all();
}

void RunningReceiver::Stop() {
  {
    const std::lock_guard lock(mutex_);
    if (!rate_) return;
    rate_.reset();
    ++starts_;
  }
  log_.Say("Running receiver off.");
  wake_.notify_all();
}

std::unique_ptr<LineSource> RunningReceiver::Lines(int rate) const {
  if (installation_) return std::make_unique<InstallationTraffic>(*installation_, rate, seed_);
  return std::make_unique<ReceiverTraffic>(TrafficSettings{rate, seed_, aisPerSecond_, true});
}

void RunningReceiver::Run() {
  std::unique_lock lock(mutex_);
  while (!quitting_) {
    if (rate_)
      Play(lock, *rate_, starts_);
    else
      wake_.wait(lock);
  }
}

void RunningReceiver::Play(std::unique_lock<std::mutex>& lock, int rate, unsigned start) {
  const std::unique_ptr<LineSource> lines = Lines(rate);
  const auto origin = Clock::now();
  auto playing = [&] { return !quitting_ && starts_ == start; };
  while (playing()) {
    const Sentence line = lines->Next();
    const auto end = origin + TicksToDuration(line.start + SendTicks(line.text, rate));
    if (wake_.wait_until(lock, end, [&] { return !playing(); })) return;
    lock.unlock();
    WriteLine(line.text, rate, line.kind == LineKind::rmc);
    lock.lock();
  }
}

void RunningReceiver::WriteLine(const std::string& text, int rate, bool isRmc) {
  // The reader may change its rate while the line is made (on a slow machine
  // that takes a while): it is made again until it goes out at the reader's
  // rate of the moment, as a real line reaches a port that has just switched.
  std::optional<int> readerRate = output_.ReaderRate();
  std::vector<std::uint8_t> bytes;
  for (;;) {
    bytes = readerRate && *readerRate != rate ? ReadAtRate(text, rate, *readerRate)
                                              : std::vector<std::uint8_t>(text.begin(), text.end());
    const std::optional<int> now = output_.ReaderRate();
    if (now == readerRate) break;
    readerRate = now;
  }
  // Stamped before the write: a reader cannot have the line any earlier.
  const auto written = Clock::now();
  try {
    output_.Write(bytes.data(), bytes.size());
    writeFailed_ = false;
  } catch (const std::system_error& e) {
    if (!writeFailed_) std::cerr << "receiver_sim: " << e.what() << '\n';
    writeFailed_ = true;
  }
  if (isRmc) log_.Record(written, "rmc-line-end");
}

}  // namespace sim
