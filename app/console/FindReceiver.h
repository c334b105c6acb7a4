#pragma once
// --health with several ports found and none chosen, or with --port all:
// the receiver is searched on every port at once (ReceiverSearch.h), and
// the one port where a rate is proven is the one to report on. Several with
// a rate: asked which one on a terminal, or else listed with their rates
// for --port. None: what each port gave, with its advice.
#include <iosfwd>
#include <optional>
#include <vector>

#include "app/console/CheckOptions.h"
#include "app/console/CheckPort.h"
#include "app/console/ConsoleLoop.h"
#include "app/listening/ReceiverSearch.h"
#include "app/console/Spinner.h"

namespace console {

// The search as the console runs it, with the loop of its main thread.
class TFindReceiver {
public:
  // Nothing opens yet. err gets the progress.
  TFindReceiver(TConsoleLoop& loop, std::vector<listening::TCheckPort> ports, const TCheckOptions& options, std::ostream& err,
                bool spinnerOn);

  // Runs the loop until the search ends: 0, or 128 + N when stopped by
  // signal N first.
  int Run();
  // On the loop's thread: a request to stop by the given signal.
  void Stop(int signal);

  const listening::TSearchOutcome& Outcome() { return search_.Outcome(); }

private:
  void ShowProgress();
  void Finish(int exitCode);

  TConsoleLoop& loop_;
  std::ostream& err_;
  std::vector<int> rates_;
  listening::TReceiverSearch search_;
  TSpinner spinner_;
  bool finished_ = false;
  int exitCode_ = 0;
};

// The port to report on, at the rate proven there.
struct TReceiverChoice {
  std::optional<listening::TPortTried> port;
  int exitCode = 0;  // without a port: what tells why
};

// Tells on err what the search found. Several ports with a rate: with ask,
// the user answers on in which one by its number.
TReceiverChoice ChooseReceiverPort(const listening::TSearchOutcome& outcome, const TCheckOptions& options, std::ostream& err,
                                   std::istream& in, bool ask);

}  // namespace console
