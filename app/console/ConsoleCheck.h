#pragma once
// The check in a terminal: the same two line detectors and the same 500 ms
// as the window, on the loop of the console program's main thread.
//
// A baud line starts a check; an RMC line before the 500 ms are over gives
// 4800, none gives 38400; an RMC line without a check under way gives 4800,
// as in the window. A baud line during a check changes nothing.
#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/console/CheckOptions.h"
#include "app/console/CheckPort.h"
#include "app/console/ConsoleLoop.h"
#include "app/console/Spinner.h"
#include "packet/DataPacket.h"
#include "port/ComPort.h"
#include "port/Component.h"

namespace console {

class TConsoleCheck {
public:
  // Nothing opens yet. out gets the verdicts, err the instructions, the
  // spinner (when spinnerOn) and what went wrong.
  TConsoleCheck(TConsoleLoop& loop, listening::TCheckPort port, const TCheckOptions& options, std::ostream& out,
                std::ostream& err, bool spinnerOn);
  // Closes the port.
  ~TConsoleCheck();
  TConsoleCheck(const TConsoleCheck&) = delete;
  TConsoleCheck& operator=(const TConsoleCheck&) = delete;

  // Opens the port and tells the user what to do; raises the port's failure.
  void Open();
  // Runs the loop until the verdict, or with --watch until Stop; returns the
  // exit code.
  int Run();
  // On the loop's thread: a request to stop by the given signal.
  void Stop(int signal);
  // The exit code once the check has ended.
  std::optional<int> ExitCode() const { return finished_ ? std::optional<int>(exitCode_) : std::nullopt; }

private:
  void BaudLineArrived();
  void RmcLineArrived();
  void VerdictTimeElapsed();
  void NoBaudLineInTime();
  void LineTimedOut(packet::TDataPacket& detector);
  void DeviceGone();
  void GiveVerdict(int baud);
  void WaitForPowerUp();
  void Finish(int exitCode);

  TConsoleLoop& loop_;
  listening::TCheckPort port_;
  TCheckOptions options_;
  std::ostream& out_;
  std::ostream& err_;

  std::unique_ptr<port::TComponent> components_;
  port::TComPort* comPort_ = nullptr;
  packet::TDataPacket* baudDetector_ = nullptr;
  packet::TDataPacket* rmcDetector_ = nullptr;

  TLoopTimer verdictTimer_;
  TLoopTimer noBaudLineTimer_;
  TSpinner spinner_;
  // Set exactly while a check is under way.
  std::optional<std::chrono::steady_clock::time_point> baudLineAt_;
  int verdicts_ = 0;
  bool finished_ = false;
  int exitCode_ = 0;
};

}  // namespace console
