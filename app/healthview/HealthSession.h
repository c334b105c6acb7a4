#pragma once
// The receiver's health as a window shows it, written once for every
// toolkit: the receiver found (on the port given, or on every port at
// once), its rate proven, then listening for the time chosen while the
// figures, the verdict with its advice and the two pictures are redrawn once
// a second. The toolkit's window only shows what this gives and passes on
// what the user does; nothing here knows a toolkit. Nothing is sent.
//
// Runs on the window's user-interface thread (TListenLoop); every call and
// every OnChanged comes there.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/listening/CheckPort.h"
#include "app/listening/ListenLoop.h"
#include "app/listening/ReceiverSearch.h"
#include "app/pictures/DisplayList.h"
#include "app/report/HealthReport.h"

namespace healthview {

inline constexpr std::chrono::seconds kDefaultListening{600};
inline constexpr std::chrono::seconds kLongestListening{24 * 3600};

// What the main window lends: the port it holds, closed while the health
// window may want it and opened again after. Both may be empty.
struct TPortLender {
  // The ports the session is about to open: the main window closes its own
  // if it is among them.
  std::function<void(const std::vector<std::uint16_t>& comNumbers)> lend;
  // The session is over: the main window opens its port again.
  std::function<void()> giveBack;
};

struct THealthSettings {
  // The port chosen in the main window alone, or every port found.
  std::vector<listening::TCheckPort> ports;
  std::chrono::seconds listenFor = kDefaultListening;  // clamped to 1 s .. kLongestListening
  std::optional<double> antennaMetres;                 // above the water
  TPortLender lender;
};

enum class TPhase {
  kSearching,  // the rate searched on every port given
  kChoosing,   // more than one port with a rate: Candidates(), then Choose
  kListening,  // at the rate proven on Report().port
  kEnded,      // the report is final: time up, stopped, the device gone
  kNotFound,   // no port gave a rate: NotFoundText() tells each port's outcome
};

class THealthSession {
public:
  // Nothing opens yet.
  THealthSession(listening::TListenLoop& loop, THealthSettings settings);
  ~THealthSession();
  THealthSession(const THealthSession&) = delete;
  THealthSession& operator=(const THealthSession&) = delete;

  // Opens the ports and searches. A port that will not open is one of the
  // outcomes, not an exception.
  void Start();
  // In kChoosing: listens on the candidate of that index.
  void Choose(std::size_t candidate);
  // Ends the search or the listening; a report of what was heard is kept.
  void Stop();

  TPhase Phase() const;
  // One line: "Searching for the receiver on COM3, COM7 at 4800, 38400 baud",
  // "Found 38400 baud on COM7: listening, 2 min 10 s of 10 min", ...
  std::string StateText() const;
  // kChoosing: "COM3 (/dev/ttyUSB0): 4800 baud", in the order of the ports.
  std::vector<std::string> Candidates() const;
  // kNotFound: each port tried and what it gave, with its advice.
  std::string NotFoundText() const;

  // Once the rate is proven: the report as the console words it, and its
  // JSON. Before, empty.
  const report::THealthReport& Report() const;
  std::string ReportText() const;
  std::string ReportJson() const;
  // The reach and the traffic side by side (empty before the rate is
  // proven).
  pictures::TDisplayList Pictures(double width, double height) const;

  // Writes base + ".txt", ".json", ".svg" and ".nmea" (what was heard, with
  // its time tags, as --record writes it); the toolkit adds ".png". Throws
  // std::runtime_error naming the file that failed; nothing half-written
  // is left under a final name.
  void Save(const std::string& base) const;
  // A base name for Save: "receiver-health-COM7-20261218-1030".
  std::string SaveName() const;

  // After each change the window shows: a new phase, and once a second
  // while listening. Not called from within a call of the window's.
  std::function<void()> OnChanged;

private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

// A loop on the window's user-interface thread: jobs through the program's
// hand-over, timers from the toolkit's single shot.
std::unique_ptr<listening::TListenLoop> NewWindowListenLoop();

}  // namespace healthview
