#pragma once
// The check of a running receiver (--live): on one port, or on every port
// found at once (--port all), each with its own listener (ReceiverSearch.h),
// all on the loop of the console program's main thread. Nothing is sent.
//
// One port: its verdict, silence, or no NMEA at any rate ends the run.
// Several: each proven port is named as its verdict comes; the run ends when
// every port has an outcome. A port that will not open is skipped with the
// reason (its holder named). --timeout bounds the whole run.
#include <ostream>
#include <vector>

#include "app/console/CheckOptions.h"
#include "app/console/CheckPort.h"
#include "app/console/ConsoleLoop.h"
#include "app/listening/ReceiverSearch.h"
#include "app/console/Spinner.h"

namespace console {

class TLiveCheck {
public:
  // Nothing opens yet. out gets the verdicts, err the rest.
  TLiveCheck(TConsoleLoop& loop, std::vector<listening::TCheckPort> ports, const TCheckOptions& options, std::ostream& out,
             std::ostream& err, bool spinnerOn);
  ~TLiveCheck();
  TLiveCheck(const TLiveCheck&) = delete;
  TLiveCheck& operator=(const TLiveCheck&) = delete;

  // Opens the ports and runs the loop until the run ends; returns the exit
  // code.
  int Run();
  // On the loop's thread: a request to stop by the given signal.
  void Stop(int signal);

private:
  void Opened();
  void PortDone(const listening::TPortTried& tried);
  void Ended();
  void ShowProgress();
  void Finish(int exitCode);

  TConsoleLoop& loop_;
  TCheckOptions options_;
  std::ostream& out_;
  std::ostream& err_;
  listening::TReceiverSearch search_;
  TSpinner spinner_;
  bool listening_ = false;  // told on which ports
  bool finished_ = false;
  int exitCode_ = 0;
};

}  // namespace console
