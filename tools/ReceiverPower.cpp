/*
 * One thread plays the output: Run sleeps until the next byte, switch-on or switch-off is due,
 * then writes what has fallen due. PowerCycle and PowerOff only leave requests under the mutex and
 * wake it. Switching off does not end the reading: bytes still in hand are played out first, and a
 * new power-up waits until they are gone.
 */
#include "ReceiverPower.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <system_error>

namespace sim {

// The thread starts here, and thread_ is declared last so that every member it uses is ready by
// then.
ReceiverPower::ReceiverPower(SerialOutput& output, EventLog& log, const PowerSettings& settings)
    : output_(output), log_(log), settings_(settings), nextSeed_(settings.firstSeed), thread_([this] { Run(); }) {}

ReceiverPower::~ReceiverPower() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void ReceiverPower::PowerCycle(int rate) {
  {
    const std::lock_guard lock(mutex_);
    // Replaces a rate still waiting, so only the latest of several quick commands takes effect.
    pendingRate_ = rate;
    onAt_ = Clock::now();
    if (supplyOn_) {
      offRequested_ = true;
      onAt_ += settings_.offTime;
    }
  }
  wake_.notify_all();
}

void ReceiverPower::PowerOff() {
  {
    const std::lock_guard lock(mutex_);
    offRequested_ = true;
    // Also cancels a power-up still waiting, or the receiver would come back on.
    pendingRate_.reset();
  }
  wake_.notify_all();
}

void ReceiverPower::SwitchOn(Clock::time_point now) {
  const int rate = *pendingRate_;
  pendingRate_.reset();
  reading_.emplace(TrafficSettings{rate, nextSeed_++, settings_.aisPerSecond});
  origin_ = now;
  supplyOn_ = true;
  autoOffAt_.reset();
  if (settings_.onTime) autoOffAt_ = now + *settings_.onTime;
  lost_ = 0;
  writeFailed_ = false;
  log_.Record(now, "power-up " + std::to_string(rate));
  log_.Say("Receiver on, output at " + std::to_string(rate) + " baud.");
}

// at may lie in the past, as for a planned switch-off. reading_ stays, so the rest of a cut
// character still comes out.
void ReceiverPower::SwitchOff(Clock::time_point at) {
  if (!supplyOn_) return;
  supplyOn_ = false;
  autoOffAt_.reset();
  reading_->PowerOff(DurationToTicks(at - origin_));
  log_.Record(at, "power-off");
  const long dropped = reading_->Dropped();
  log_.Say(dropped == 0 ? std::string("Receiver off.")
                        : "Receiver off. It dropped " + std::to_string(dropped) +
                              " AIS reports for which its line had no time.");
}

void ReceiverPower::Finish() {
  if (lost_ > 0) {
    std::cerr << "receiver_sim: " << lost_ << " bytes of that power-up were lost: nobody was reading "
              << output_.Path() << '\n';
  }
  reading_.reset();
}

void ReceiverPower::WriteOut(const std::vector<ReadByte>& bytes) {
  std::vector<std::uint8_t> raw(bytes.size());
  std::transform(bytes.begin(), bytes.end(), raw.begin(), [](const ReadByte& b) { return b.byte; });
  std::size_t taken = 0;
  // Stamped before the write: a reader cannot have the bytes any earlier,
  // so a latency measured from here is never too short.
  const auto written = Clock::now();
  try {
    taken = output_.Write(raw.data(), raw.size());
  } catch (const std::system_error& e) {
    if (!writeFailed_) std::cerr << "receiver_sim: " << e.what() << '\n';
    writeFailed_ = true;
  }
  // taken stays 0 after an exception, so the whole batch counts as lost.
  lost_ += static_cast<long>(raw.size() - taken);
  for (std::size_t i = 0; i < taken; ++i) {
    if (bytes[i].completes == LineKind::baud) log_.Record(written, "baud-line-end");
    if (bytes[i].completes == LineKind::rmc) log_.Record(written, "rmc-line-end");
  }
}

void ReceiverPower::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    const auto now = Clock::now();
    if (offRequested_) {
      offRequested_ = false;
      SwitchOff(now);
    }
    // At the planned moment, however late this thread wakes: nothing after
    // it has been written yet, so the cut falls where --on-time says.
    if (autoOffAt_ && now >= *autoOffAt_) SwitchOff(*autoOffAt_);
    if (pendingRate_ && !reading_ && now >= onAt_) SwitchOn(now);

    std::vector<ReadByte> due;
    auto wakeAt = Clock::time_point::max();
    while (reading_) {
      const auto& next = reading_->Peek();
      if (!next) {
        Finish();
        break;
      }
      const auto at = origin_ + TicksToDuration(next->tick);
      if (at > now) {
        wakeAt = at;
        break;
      }
      due.push_back(*next);
      reading_->Pop();
    }
    if (!due.empty()) {
      // A write may take time, and commands must not wait for it. The loop then starts over, as a
      // command may have come in meanwhile.
      lock.unlock();
      WriteOut(due);
      lock.lock();
      continue;
    }
    if (pendingRate_ && !reading_) wakeAt = std::min(wakeAt, onAt_);
    if (autoOffAt_) wakeAt = std::min(wakeAt, *autoOffAt_);
    if (wakeAt == Clock::time_point::max()) {
      // The lock is held from the tests above until the wait begins, so no command slips in
      // between unseen; a wake-up without cause only runs the loop again.
      wake_.wait(lock);
    } else {
      wake_.wait_until(lock, wakeAt);
    }
  }
  // Quitting switches the receiver off, whatever was still to come.
  SwitchOff(Clock::now());
}

}  // namespace sim
