/*
 * Runs a receiver check for a window: it searches the serial ports, lets the user choose when
 * several give a rate, then listens, counts and judges until the time is up, Stop is called or the
 * device goes away. The work is driven by timers and posted jobs of the listening loop, and
 * `phase` decides which of their calls still matter. Each second the figures are judged afresh
 * into `report`, which the texts, the pictures and Save read. The bytes heard also go to a
 * temporary recording for Save to copy.
 */
#include "app/healthview/HealthSession.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "app/health/HealthCounter.h"
#include "app/healthview/Durations.h"
#include "app/listening/LiveListener.h"
#include "app/listening/PartFile.h"
#include "app/listening/PortOutcomeText.h"
#include "app/listening/RateSearch.h"
#include "app/listening/RecordingWriter.h"
#include "app/pictures/HealthPictures.h"
#include "app/pictures/SvgWriter.h"
#include "app/report/ReachReport.h"
#include "port/Clock.h"

namespace healthview {

namespace {

constexpr std::chrono::seconds kRefreshInterval{1};

std::string PortNames(const std::vector<listening::TCheckPort>& ports) {
  std::string names;
  for (const auto& p : ports) names += (names.empty() ? "" : ", ") + p.name;
  return names;
}

// The rates to listen at once a port is chosen: the proven one first, so
// that it is proven again at once.
std::vector<int> ProvenFirst(int baud) {
  // The other rates follow in the order of kLiveRates, without repeating the proven one.
  std::vector<int> rates = {baud};
  for (const int rate : listening::kLiveRates)
    if (rate != baud) rates.push_back(rate);
  return rates;
}

std::int64_t UnixMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// What was heard is kept in the temporary folder until the window closes,
// so that Save can write it however long the listening was.
std::string TemporaryRecordingPath() {
  // Two random numbers make it unlikely that two sessions share a file.
  std::random_device random;
  const auto name = "dozedodur-health-" + std::to_string(random()) + std::to_string(random()) + ".nmea";
  return (std::filesystem::temp_directory_path() / name).string();
}

// A file name may not hold a device path's slashes.
std::string FileNamePart(const std::string& text) {
  // "/dev/ttyUSB0" becomes "-dev-ttyUSB0", and the erase below then takes off the leading dash.
  std::string part;
  for (const char c : text)
    part += (std::isalnum(static_cast<unsigned char>(c)) != 0) ? c : '-';
  part.erase(0, part.find_first_not_of('-'));
  return part;
}

void WriteWhole(const std::string& path, const std::string& content) {
  listening::TPartFile file(path);
  file.Out() << content;
  file.Finish();
}

}  // namespace

// The session's state and steps. The public class only forwards to it and reads it, so the
// callbacks and timers can hold a pointer to this object.
struct THealthSession::TImpl {
  TImpl(THealthSession& owner, listening::TListenLoop& onLoop, THealthSettings given)
      : self(owner),
        loop(onLoop),
        settings(std::move(given)),
        refresh(onLoop.NewTimer([this] { Refresh(); })),
        listenEnd(onLoop.NewTimer([this] { End(report::THealthEnd::kTimeUp); })) {
    // At least a second and at most kLongestListening, whatever was asked for.
    settings.listenFor = std::clamp(settings.listenFor, std::chrono::seconds(1), kLongestListening);
    report.forMs = std::chrono::milliseconds(settings.listenFor).count();
    report.antennaMetres = settings.antennaMetres;
    report.endsEarly = "Stop ends early";
  }

  // The flag goes false first, so jobs already posted to the loop do nothing. The search and the
  // listener are dropped before the ports are given back, so that their owner does not find them
  // still in use.
  ~TImpl() {
    *alive = false;
    refresh->Stop();
    listenEnd->Stop();
    search.reset();
    listener.reset();
    GiveBack();
  }

  // OnChanged comes from the loop, never from within the window's own call,
  // and once for changes that come together.
  void Changed() {
    // Further changes before the loop runs the job are covered by the call already posted.
    if (changePending) return;
    changePending = true;
    const std::weak_ptr<bool> living = alive;
    loop.Post([this, living] {
      const auto still = living.lock();
      if (!still || !*still) return;
      // Cleared before the handler runs, so a change the handler causes is posted as a new one.
      changePending = false;
      if (self.OnChanged) self.OnChanged();
    });
  }

  // Does nothing while the ports are already lent, so a second Start does not borrow them twice.
  void Lend() {
    if (lent || !settings.lender.lend) return;
    std::vector<std::uint16_t> numbers;
    for (const auto& p : settings.ports) numbers.push_back(p.comNumber);
    settings.lender.lend(numbers);
    lent = true;
  }

  void GiveBack() {
    if (!lent) return;
    // Cleared before the call, so the several paths that end a check can each call GiveBack and
    // only the first has an effect.
    lent = false;
    if (settings.lender.giveBack) settings.lender.giveBack();
  }

  // Begins a check from nothing: results, candidates and figures of the check before are dropped,
  // while the settings and the ports lent stay.
  void Start() {
    search.reset();
    listener.reset();
    counter.reset();
    recording.reset();
    recordingFailure.reset();
    notFound.clear();
    candidates.clear();
    report.figures.reset();
    report.assessment = {};
    report.end = report::THealthEnd::kListening;
    report.baud = 0;
    // Without ports there is nothing to lend or search, so the check ends at once with advice.
    if (settings.ports.empty()) {
      NotFound({"No serial port was found. Plug in the receiver's adapter, then Start again."});
      return;
    }
    Lend();
    phase = TPhase::kSearching;
    search = std::make_unique<listening::TReceiverSearch>(loop, settings.ports, listening::kLiveRates, std::nullopt);
    search->OnPortDone = [this](const listening::TPortTried&) { Changed(); };
    search->OnRateSwitched = [this] { Changed(); };
    // The search may not be destroyed from within its own handler.
    search->OnEnded = [this] { Later([this] { SearchEnded(); }); };
    search->Start();
    Changed();
  }

  // Runs the job from the loop, after the current handler has returned, and only if the session
  // still exists. The job may hold `this` because the flag is tested before it runs.
  void Later(std::function<void()> job) {
    const std::weak_ptr<bool> living = alive;
    loop.Post([living, job = std::move(job)] {
      const auto still = living.lock();
      if (still && *still) job();
    });
  }

  void SearchEnded() {
    // Stop may have dropped the search between the posting of this job and its run.
    if (!search || phase != TPhase::kSearching) return;
    const listening::TSearchOutcome& outcome = search->Outcome();
    const auto proven = outcome.Proven();
    if (proven.empty()) {
      std::vector<std::string> lines;
      for (const auto& tried : outcome.tried)
        lines.push_back(listening::PortOutcomeText(tried, listening::kLiveRates, std::nullopt));
      NotFound(lines);
      return;
    }
    // Copied, because Listen drops the search these pointers lead into.
    for (const auto* tried : proven) candidates.push_back(*tried);
    // A single proven port needs no choice; with more, the check waits in kChoosing for Choose or
    // Stop.
    if (candidates.size() == 1) {
      Listen(candidates.front());
      return;
    }
    phase = TPhase::kChoosing;
    Changed();
  }

  // The common end of a check that has no figures to show. The listener is closed before the ports
  // go back to the lender.
  void NotFound(std::vector<std::string> lines) {
    phase = TPhase::kNotFound;
    notFound = std::move(lines);
    refresh->Stop();
    listenEnd->Stop();
    // Closed and not destroyed: ListenerResult comes here from within the listener's own callback.
    if (listener) listener->Close();
    GiveBack();
    Changed();
  }

  // Opens the chosen port anew and has its rate proven a second time; counting starts only with
  // that proof.
  void Listen(const listening::TPortTried& tried) {
    // The search goes first, so that it no longer holds the port the listener is about to open.
    search.reset();
    report.port = tried.port;
    report.rates = ProvenFirst(tried.baud);
    phase = TPhase::kListening;
    listener = std::make_unique<listening::TLiveListener>(
        loop, tried.port, report.rates, [this](listening::TLiveListener&, const listening::TLiveResult& r) {
          ListenerResult(r);
        });
    listener->OnHeardAfterProof = [this](std::int64_t atMs, const std::vector<std::uint8_t>& bytes) {
      Heard(atMs, bytes);
    };
    // Counted once a second, for the redraw: a window woken for each of a
    // full line's deliveries would cost more than the counting.
    listener->HeardOnOwnersTimer();
    try {
      listener->Open();
    } catch (...) {
      // A port that cannot be opened is put into the same form as a failed search result, so
      // PortOutcomeText can word both.
      listening::TPortTried failed = tried;
      failed.result = listening::TLiveResult{};
      failed.result->kind = listening::TLiveResult::kFailed;
      failed.result->failure = std::current_exception();
      NotFound({listening::PortOutcomeText(failed, report.rates, std::nullopt)});
      return;
    }
    Changed();
  }

  // A proof starts the counting. A device lost after that ends the check with its figures kept;
  // any other result means no receiver was found.
  void ListenerResult(const listening::TLiveResult& result) {
    // Results that come after Stop or the end are ignored.
    if (phase != TPhase::kListening) return;
    if (result.kind == listening::TLiveResult::kProven) {
      StartCounting(result);
      return;
    }
    if (result.kind == listening::TLiveResult::kGone && counter) {
      End(report::THealthEnd::kDeviceGone);
      return;
    }
    listening::TPortTried tried{report.port, result, listener->HeardBytes(), result.baud};
    NotFound({listening::PortOutcomeText(tried, report.rates, std::nullopt)});
  }

  // Sets the start of the listening and judges once straight away, so that a report exists before
  // the first second has passed.
  void StartCounting(const listening::TLiveResult& proof) {
    report.baud = proof.baud;
    report.searchMs = proof.ms;
    report.proofSentences = proof.sentences;
    counter.emplace(proof.baud);
    // The steady clock measures how long the listening lasts; the system's time is taken once, for
    // the recording's stamps and the file name.
    listenStartMs = port::SteadyClock().NowMs();
    listenStartUnixMs = UnixMs();
    lastFedMs = 0;
    try {
      recording = std::make_unique<listening::TRecordingWriter>(TemporaryRecordingPath());
    } catch (const std::runtime_error& e) {
      // Listening goes on without a recording; the reason is kept for Save to tell.
      recordingFailure = e.what();
    }
    Judge();
    listenEnd->Start(settings.listenFor);
    refresh->Start(kRefreshInterval);
    Changed();
  }

  // Passes bytes to the counter and to the recording under the same time. Bytes that come before
  // the proof or after the end are dropped.
  void Heard(std::int64_t atMs, const std::vector<std::uint8_t>& bytes) {
    if (phase != TPhase::kListening || !counter) return;
    // Bytes read as the proof was taken are stamped a moment before it.
    lastFedMs = std::max(lastFedMs, atMs - listenStartMs);
    // A delivery stamped 20 ms before the start would be at -20 but is fed at 0, so the times
    // given to the counter never go down.
    counter->Feed(bytes.data(), bytes.size(), lastFedMs);
    if (!recording) return;
    try {
      // Start time plus steady time: a change of the system's clock while listening does not shift
      // the stamps.
      recording->Write(bytes, listenStartUnixMs + lastFedMs);
    } catch (const std::runtime_error& e) {
      // The listening goes on; only Save's recording is lost, and says so.
      recordingFailure = e.what();
      recording.reset();
    }
  }

  // Handed to the system once a second, not with every delivery: a full
  // line delivers hundreds of times a second.
  void FlushRecording() {
    if (!recording) return;
    try {
      recording->Flush();
    } catch (const std::runtime_error& e) {
      recordingFailure = e.what();
      // Dropping the writer makes later deliveries and flushes skip it, so the first failure's
      // reason stays.
      recording.reset();
    }
  }

  // Never less than the time of the last bytes fed, so the figures are not asked for a moment
  // before them.
  std::int64_t ListenedMs() const { return std::max(lastFedMs, port::SteadyClock().NowMs() - listenStartMs); }

  // Works out all the figures anew from the counter; before the rate is proven it leaves the
  // report as it is.
  void Judge() {
    if (counter) report::JudgeFigures(report, counter->Figures(ListenedMs()));
  }

  void Refresh() {
    if (phase != TPhase::kListening || !counter) return;
    // Taken first, so that the flush and the figures below include this second's bytes.
    listener->TakeHeard();
    FlushRecording();
    Judge();
    refresh->Start(kRefreshInterval);
    Changed();
  }

  // Ends a listening that has figures, for whichever reason comes first; a later one finds another
  // phase and returns.
  void End(report::THealthEnd end) {
    if (phase != TPhase::kListening) return;
    refresh->Stop();
    listenEnd->Stop();
    // The last bytes must be taken while the phase is still kListening, since Heard drops them in
    // any other.
    listener->TakeHeard();
    report.end = end;
    // After the reason is set and the last bytes are counted, so this judgement is the final one.
    Judge();
    listener->Close();
    FlushRecording();
    phase = TPhase::kEnded;
    GiveBack();
    Changed();
  }

  // What Stop means depends on how far the check is: before the proof there is nothing to report,
  // after it the figures so far are kept.
  void Stop() {
    switch (phase) {
      case TPhase::kSearching:
      case TPhase::kChoosing:
        // NotFound stops the timers and the listener but not a search, so it is dropped here.
        search.reset();
        NotFound({"Stopped before a receiver was found."});
        return;
      case TPhase::kListening:
        if (counter) {
          End(report::THealthEnd::kStopped);
        } else {
          NotFound({"Stopped before the rate was proven on " + report.port.name + "."});
        }
        return;
      case TPhase::kEnded:
      case TPhase::kNotFound:
        return;
    }
  }

  std::string StateText() const {
    switch (phase) {
      case TPhase::kSearching:
      {
        std::string listening;
        if (search) {
          // An entry without a result is a port still being listened on; its rate is the one being
          // tried now.
          for (const auto& tried : search->Outcome().tried)
            if (!tried.result)
              listening += (listening.empty() ? "" : ", ") + tried.port.name + " at " + std::to_string(tried.baud) +
                           " baud";
        }
        // Until a port is being listened on, the names of all the ports stand in.
        return "Searching for the receiver's rate: listening on " + (listening.empty() ? PortNames(settings.ports) : listening) +
               "; nothing is sent.";
      }
      case TPhase::kChoosing:
        return "A rate was found on " + std::to_string(candidates.size()) +
               " ports: choose the one the receiver is wired to.";
      case TPhase::kListening:
        // No counter yet means the second proof is still awaited, so the rate shown is the
        // search's, first in the list.
        if (!counter)
          return "Found " + std::to_string(report.rates.front()) + " baud on " + report.port.name +
                 "; proving it again before listening.";
        return "Found " + std::to_string(report.baud) + " baud on " + report.port.name + ": listening, " +
               DurationText(std::chrono::seconds(ListenedMs() / 1000)) + " of " + DurationText(settings.listenFor) +
               ".";
      case TPhase::kEnded:
      {
        // Only End sets kEnded, after its last Judge, so the figures are read here without a test.
        const std::string listened = "Listened " + DurationText(std::chrono::seconds(report.figures->listenedMs / 1000)) +
                                     " on " + report.port.name + " at " + std::to_string(report.baud) + " baud";
        switch (report.end) {
          case report::THealthEnd::kStopped: return listened + ", stopped early: " + report::VerdictText(report.assessment.verdict) + ".";
          case report::THealthEnd::kDeviceGone:
            return listened + ", then the device went away: " + report::VerdictText(report.assessment.verdict) + ".";
          // What remains is the time running out, which needs no further words.
          default: return listened + ": " + report::VerdictText(report.assessment.verdict) + ".";
        }
      }
      case TPhase::kNotFound:
        return "No receiver found on " + (settings.ports.empty() ? std::string("any port") : PortNames(settings.ports)) + ".";
    }
    return "";
  }

  THealthSession& self;
  listening::TListenLoop& loop;
  THealthSettings settings;
  // Posted jobs hold this weakly: they find it gone or false once the session is destroyed, and
  // then leave `this` alone.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  bool changePending = false;
  bool lent = false;
  TPhase phase = TPhase::kSearching;
  std::unique_ptr<listening::TReceiverSearch> search;
  // The ports with a proven rate, kept after the search itself is gone; Choose's index counts in
  // this order.
  std::vector<listening::TPortTried> candidates;
  std::vector<std::string> notFound;
  std::unique_ptr<listening::TLiveListener> listener;
  // Present from the listener's proof on; within kListening it tells counting from proving.
  std::optional<health::THealthCounter> counter;
  std::unique_ptr<listening::TRecordingWriter> recording;
  // Why there is no recording, in words for Save's error.
  std::optional<std::string> recordingFailure;
  report::THealthReport report;
  std::int64_t listenStartMs = 0;
  std::int64_t listenStartUnixMs = 0;
  // The latest time given to the counter, in milliseconds since listenStartMs.
  std::int64_t lastFedMs = 0;
  std::unique_ptr<listening::TListenTimer> refresh;
  std::unique_ptr<listening::TListenTimer> listenEnd;
};

THealthSession::THealthSession(listening::TListenLoop& loop, THealthSettings settings)
    : impl_(std::make_unique<TImpl>(*this, loop, std::move(settings))) {}

THealthSession::~THealthSession() = default;

void THealthSession::Start() { impl_->Start(); }

void THealthSession::Choose(std::size_t candidate) {
  // A late click, after Stop or after another choice, is ignored, as is an index past the list.
  if (impl_->phase != TPhase::kChoosing || candidate >= impl_->candidates.size()) return;
  impl_->Listen(impl_->candidates[candidate]);
}

void THealthSession::Stop() { impl_->Stop(); }

TPhase THealthSession::Phase() const { return impl_->phase; }

std::string THealthSession::StateText() const { return impl_->StateText(); }

// In the order of the candidates, so a line's place in the list is the index Choose takes.
std::vector<std::string> THealthSession::Candidates() const {
  std::vector<std::string> names;
  for (const auto& tried : impl_->candidates)
    names.push_back(listening::Named(tried.port) + ": " + std::to_string(tried.baud) + " baud");
  return names;
}

std::string THealthSession::NotFoundText() const {
  std::string text;
  for (const auto& line : impl_->notFound) text += line + "\n";
  return text;
}

const report::THealthReport& THealthSession::Report() const { return impl_->report; }

std::string THealthSession::ReportText() const {
  // Empty until the first judgement, which comes with the proof of the rate.
  return impl_->report.figures ? report::HealthReportText(impl_->report) : std::string();
}

std::string THealthSession::ReportJson() const {
  return impl_->report.figures ? report::HealthReportJson(impl_->report) : std::string();
}

pictures::TDisplayList THealthSession::Pictures(double width, double height) const {
  const report::THealthReport& r = impl_->report;
  // An empty list of drawings until there are figures.
  return r.figures ? pictures::HealthPictures(*r.figures, r.horizonNm, width, height) : pictures::TDisplayList{};
}

// Writes the report as text, JSON and pictures first and the recording last, so that a lost
// recording still leaves the other three. It may be called while the listening goes on and throws
// when a step fails.
void THealthSession::Save(const std::string& base) const {
  const report::THealthReport& r = impl_->report;
  if (!r.figures) throw std::runtime_error("nothing to save yet: no rate has been found");
  WriteWhole(base + ".txt", report::HealthReportText(r));
  WriteWhole(base + ".json", report::HealthReportJson(r) + "\n");
  WriteWhole(base + ".svg",
             pictures::SvgDocument(pictures::HealthPictures(*r.figures, r.horizonNm)));
  // Brings the temporary file up to the last bytes taken. A failure here drops the recording,
  // which is why it is tested only afterwards.
  impl_->FlushRecording();
  if (!impl_->recording)
    throw std::runtime_error("the report and pictures are saved, but what was heard was not kept: " +
                             impl_->recordingFailure.value_or("no recording"));
  // Read through a second stream, so the writer can go on recording after the save.
  std::ifstream heard(impl_->recording->PartPath(), std::ios::binary);
  if (!heard) throw std::runtime_error("cannot read back what was heard from " + impl_->recording->PartPath());
  listening::TPartFile file(base + ".nmea");
  // Nothing heard yet is an empty file; inserting no bytes would count as
  // a failed write.
  if (heard.peek() != std::ifstream::traits_type::eof()) file.Out() << heard.rdbuf();
  file.Finish();
}

// Named after the start of the listening, so repeated saves of one check suggest the same name;
// before any listening the present time is used.
std::string THealthSession::SaveName() const {
  const std::time_t now = impl_->listenStartUnixMs > 0 ? static_cast<std::time_t>(impl_->listenStartUnixMs / 1000)
                                                       : std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  // The two platforms' functions take their arguments in opposite order.
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M", &local);
  // Without a port chosen yet, the name has no port part and no extra dash.
  const std::string port = impl_->report.port.name.empty() ? std::string() : FileNamePart(impl_->report.port.name) + "-";
  return "receiver-health-" + port + stamp;
}

}  // namespace healthview
