/*
 * Tells 4800 from 38400 baud by a race between an RMC line and a timer, both started off by the
 * power-up line. The constructor wires port, detectors and timers, Open starts the listening, and
 * Run blocks until Finish quits the loop. Whichever of the line and the timer comes first calls
 * GiveVerdict, which clears the check under way, then waits for the next power-up or ends. Once
 * finished_ is set, the event handlers do nothing.
 */
#include "app/console/ConsoleCheck.h"

#include "app/check/BaudCheck.h"
#include "app/listening/CheckPortComponent.h"
#include "app/console/ExitCodes.h"
#include "app/console/Verdict.h"

namespace console {

using Clock = std::chrono::steady_clock;

TConsoleCheck::TConsoleCheck(TConsoleLoop& loop, listening::TCheckPort port, const TCheckOptions& options, std::ostream& out,
                             std::ostream& err, bool spinnerOn)
    : loop_(loop),
      port_(std::move(port)),
      options_(options),
      out_(out),
      err_(err),
      verdictTimer_(loop, [this] { VerdictTimeElapsed(); }),
      noBaudLineTimer_(loop, [this] { NoBaudLineInTime(); }),
      spinner_(loop, err, spinnerOn) {
  components_ = std::make_unique<port::TComponent>(nullptr);
  components_->BeginLoad();
  comPort_ = listening::AddCheckPortComponent(*components_, port_, check::kPortBaud);
  comPort_->OnDeviceGone = [this](port::TComponent*) { DeviceGone(); };

  // The baud line's detector is bound first, so it sees the bytes first.
  baudDetector_ = new packet::TDataPacket(components_.get());
  check::SetUpLineDetector(*baudDetector_, "DataPacket_Baud", check::kBaudLineStart, comPort_);
  baudDetector_->OnStringPacket = [this](port::TComponent*, const std::string&) { BaudLineArrived(); };
  baudDetector_->OnTimeout = [this](port::TComponent*) { LineTimedOut(*baudDetector_); };

  // Owned by components_, as the baud detector is: the raw pointer holds until the destructor
  // resets components_, and nothing here deletes it.
  rmcDetector_ = new packet::TDataPacket(components_.get());
  check::SetUpLineDetector(*rmcDetector_, "DataPacket_GPRMC", check::kRmcLineStart, comPort_);
  rmcDetector_->OnStringPacket = [this](port::TComponent*, const std::string&) { RmcLineArrived(); };
  rmcDetector_->OnTimeout = [this](port::TComponent*) { LineTimedOut(*rmcDetector_); };
  components_->EndLoad();
}

TConsoleCheck::~TConsoleCheck() {
  // An event handed over while the port closes finds no handler: the check
  // has ended.
  for (packet::TDataPacket* detector : {baudDetector_, rmcDetector_}) {
    detector->OnStringPacket = nullptr;
    detector->OnTimeout = nullptr;
  }
  comPort_->OnDeviceGone = nullptr;
  spinner_.Stop();
  // The detectors go first, newest first, then the port closes.
  components_.reset();
}

void TConsoleCheck::Open() {
  // Opened before anything is printed, so a port that cannot be opened raises its failure without
  // first telling the user to switch the receiver.
  comPort_->SetOpen(true);
  err_ << "Listening on " << port_.name;
  if (port_.device != port_.name) err_ << " (" << port_.device << ")";
  err_ << ". Switch the receiver off and on" << (options_.watch ? "; Ctrl+C ends." : ".") << std::endl;
  WaitForPowerUp();
}

int TConsoleCheck::Run() {
  loop_.Run();
  return exitCode_;
}

void TConsoleCheck::WaitForPowerUp() {
  // Started afresh for each wait: with --watch the timeout counts from the last verdict, and
  // running out ends the check with kExitNoBaudLine even after earlier verdicts.
  if (options_.timeout) noBaudLineTimer_.Start(*options_.timeout);
  spinner_.Show(verdicts_ == 0 ? "waiting for the receiver's power-up line" : "waiting for the next power-up");
}

void TConsoleCheck::BaudLineArrived() {
  if (finished_ || baudLineAt_) return;
  baudLineAt_ = Clock::now();
  verdictTimer_.Start(std::chrono::milliseconds(check::kVerdictIntervalMs));
  noBaudLineTimer_.Stop();
  spinner_.Show("power-up line received, checking");
}

void TConsoleCheck::RmcLineArrived() {
  if (finished_) return;
  GiveVerdict(4800);
}

void TConsoleCheck::VerdictTimeElapsed() {
  if (finished_) return;
  // An RMC line in time would have stopped this timer through GiveVerdict, so coming here means
  // that none was handled.
  GiveVerdict(38400);
}

void TConsoleCheck::GiveVerdict(int baud) {
  // Without a check under way an RMC line came alone: no time to tell.
  std::optional<long long> ms;
  // Taken before the reset below, which ends the check under way. An RMC line handled 120 ms after
  // the power-up line gives 120.
  if (baudLineAt_) ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *baudLineAt_).count();
  baudLineAt_.reset();
  verdictTimer_.Stop();
  // Still running when an RMC line came alone, since otherwise only the power-up line stops it.
  noBaudLineTimer_.Stop();
  spinner_.Clear();
  WriteVerdict(out_, TVerdict{port_.name, port_.device, baud, ms}, options_.json, options_.port == kAllPorts);
  ++verdicts_;
  if (options_.watch)
    WaitForPowerUp();
  else
    Finish(kExitVerdict);
}

void TConsoleCheck::NoBaudLineInTime() {
  if (finished_) return;
  spinner_.Stop();
  err_ << "dozedodur-check: no power-up line came on " << port_.name << " within "
       << std::chrono::duration<double>(*options_.timeout).count()
       << " s; is the receiver wired to this port, and was it switched off and on?" << std::endl;
  Finish(kExitNoBaudLine);
}

void TConsoleCheck::LineTimedOut(packet::TDataPacket& detector) {
  if (finished_) return;
  spinner_.Clear();
  err_ << "dozedodur-check: a line beginning \"" << detector.StartString()
       << "\" did not end in time (the receiver was switched off in it?); watching for the next one" << std::endl;
  // Only the detector is enabled again. A check under way keeps its start time and its verdict
  // timer, so an RMC line cut short still leads to a verdict.
  detector.SetEnabled(true);
}

void TConsoleCheck::DeviceGone() {
  if (finished_) return;
  spinner_.Stop();
  // The one telling of it: the port layer leaves it to the check.
  err_ << ("dozedodur-check: " + port_.name + " went away; no verdict can come from it\n") << std::flush;
  Finish(kExitDeviceGone);
}

void TConsoleCheck::Stop(int signal) {
  if (finished_) return;
  Finish(verdicts_ > 0 ? kExitVerdict : kExitSignalBase + signal);
}

void TConsoleCheck::Finish(int exitCode) {
  // Set before the loop is told to quit: the loop finishes its round first, and events handled in
  // the rest of it must find the check ended.
  finished_ = true;
  exitCode_ = exitCode;
  verdictTimer_.Stop();
  noBaudLineTimer_.Stop();
  spinner_.Stop();
  loop_.Quit();
}

}  // namespace console
