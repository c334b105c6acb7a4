#include "app/console/LiveCheck.h"

#include <algorithm>
#include <string>

#include "app/console/ExitCodes.h"
#include "app/console/LiveVerdict.h"
#include "app/console/OpenFailureExit.h"

namespace console {

TLiveCheck::TLiveCheck(TConsoleLoop& loop, std::vector<TCheckPort> ports, const TCheckOptions& options,
                       std::ostream& out, std::ostream& err, bool spinnerOn)
    : loop_(loop),
      options_(options),
      out_(out),
      err_(err),
      timeout_(loop, [this] { TimedOut(); }),
      spinner_(loop, err, spinnerOn) {
  for (TCheckPort& port : ports) {
    auto listener = std::make_unique<TLiveListener>(
        loop, std::move(port), options_.rates,
        [this](TLiveListener& from, const TLiveResult& result) { ResultArrived(from, result); });
    // The line names the rate listened at while one port is checked.
    listener->OnRateSwitched = [this] { ShowProgress(); };
    runs_.push_back({std::move(listener), std::nullopt, std::nullopt});
  }
}

TLiveCheck::~TLiveCheck() { spinner_.Stop(); }

int TLiveCheck::Run() {
  OpenAll();
  if (!finished_) loop_.Run();
  return exitCode_;
}

void TLiveCheck::OpenAll() {
  std::string listening;
  for (TPortRun& run : runs_) {
    try {
      run.listener->Open();
      listening += (listening.empty() ? "" : ", ") + Named(run.listener->Port());
    } catch (...) {
      run.openFailure = ReportOpenFailure(err_, run.listener->Port(), std::current_exception());
    }
  }
  if (listening.empty()) {
    Finish(ExitCode());
    return;
  }
  err_ << "Listening on " << listening << " for a running receiver, at " << RateList(options_.rates)
       << " baud in turn; nothing is sent." << std::endl;
  if (options_.timeout) timeout_.Start(*options_.timeout);
  ShowProgress();
}

void TLiveCheck::ResultArrived(TLiveListener& listener, const TLiveResult& result) {
  if (finished_) return;
  auto run = std::find_if(runs_.begin(), runs_.end(), [&](const TPortRun& r) { return r.listener.get() == &listener; });
  run->result = result;
  const TCheckPort& port = listener.Port();
  spinner_.Clear();
  switch (result.kind) {
    case TLiveResult::kProven:
      WriteLiveVerdict(out_, port, result, options_.json);
      break;
    case TLiveResult::kSilent:
      err_ << "dozedodur-check: " << port.name << " is silent: no byte came for "
           << std::chrono::duration_cast<std::chrono::seconds>(kSilentLineAfter).count() << " s at " << result.baud
           << " baud; is the receiver on, and its data output wired to this port?" << std::endl;
      break;
    case TLiveResult::kNoNmea:
      err_ << "dozedodur-check: " << port.name << ": bytes but no NMEA at any rate tried (" << RateList(options_.rates)
           << " baud); are data and ground swapped, an RS-422 pair reversed, or does the receiver send at a rate "
              "not tried?"
           << std::endl;
      break;
    case TLiveResult::kGone:
      // The one telling of it: the port layer leaves it to the check.
      err_ << ("dozedodur-check: " + port.name + " went away; no verdict can come from it\n") << std::flush;
      break;
    case TLiveResult::kFailed:
      run->openFailure = ReportOpenFailure(err_, port, result.failure);
      break;
  }
  EndWhenAllDone();
  if (!finished_) ShowProgress();
}

void TLiveCheck::ShowProgress() {
  if (runs_.size() == 1) {
    spinner_.Show("listening at " + std::to_string(runs_.front().listener->Baud()) + " baud");
    return;
  }
  const auto done = std::count_if(runs_.begin(), runs_.end(),
                                  [](const TPortRun& r) { return r.result || r.openFailure; });
  spinner_.Show("listening on " + std::to_string(runs_.size() - static_cast<std::size_t>(done)) + " of " +
                std::to_string(runs_.size()) + " ports");
}

void TLiveCheck::EndWhenAllDone() {
  for (const TPortRun& run : runs_)
    if (!run.result && !run.openFailure) return;
  Finish(ExitCode());
}

// The best outcome of any port: a verdict, then bytes that were no NMEA,
// then silence, then a device gone, then the first failure.
int TLiveCheck::ExitCode() const {
  auto any = [this](TLiveResult::TKind kind) {
    return std::any_of(runs_.begin(), runs_.end(), [kind](const TPortRun& r) { return r.result && r.result->kind == kind; });
  };
  if (any(TLiveResult::kProven)) return kExitVerdict;
  if (any(TLiveResult::kNoNmea)) return kExitNoNmea;
  if (any(TLiveResult::kSilent)) return kExitSilentLine;
  if (any(TLiveResult::kGone)) return kExitDeviceGone;
  for (const TPortRun& run : runs_)
    if (run.openFailure) return *run.openFailure;
  return kExitFailure;
}

void TLiveCheck::TimedOut() {
  if (finished_) return;
  spinner_.Clear();
  const double seconds = std::chrono::duration<double>(*options_.timeout).count();
  bool heardBytes = false;
  for (const TPortRun& run : runs_) {
    if (run.result || run.openFailure) continue;
    const TLiveListener& listener = *run.listener;
    heardBytes = heardBytes || listener.HeardBytes();
    if (listener.HeardBytes())
      err_ << "dozedodur-check: " << listener.Port().name << ": no rate proven within " << seconds
           << " s (listening at " << listener.Baud() << " baud)" << std::endl;
    else
      err_ << "dozedodur-check: " << listener.Port().name << " stayed silent for " << seconds << " s" << std::endl;
  }
  const int code = ExitCode();
  if (code == kExitVerdict)
    Finish(code);
  else
    Finish(heardBytes ? kExitNoBaudLine : kExitSilentLine);
}

void TLiveCheck::Stop(int signal) {
  if (finished_) return;
  const bool verdict = ExitCode() == kExitVerdict;
  Finish(verdict ? kExitVerdict : kExitSignalBase + signal);
}

void TLiveCheck::Finish(int exitCode) {
  finished_ = true;
  exitCode_ = exitCode;
  timeout_.Stop();
  spinner_.Stop();
  for (TPortRun& run : runs_) run.listener->Close();
  loop_.Quit();
}

}  // namespace console
