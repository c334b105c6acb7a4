// receiver_sim: a simulated AIS receiver on a pseudo-terminal or serial device.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "CommandLoop.h"
#include "EventLog.h"
#include "Options.h"
#include "ProgramStop.h"
#include "ReceiverPower.h"
#include "RunningReceiver.h"
#include "SerialOutput.h"

// Returns 2 for options that cannot be parsed, 1 for a failure after that and 0 for help or a
// normal quit. Options are parsed in a try block of their own, so only those errors point to the
// help.
int main(int argc, char** argv) {
  sim::Options options;
  try {
    options = sim::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "receiver_sim: " << e.what() << "\nTry receiver_sim --help.\n";
    return 2;
  }
  if (options.help) {
    std::cout << sim::kHelpText;
    return 0;
  }
  try {
    sim::EventLog log(options.logPath);
    sim::SerialOutput output = options.device.empty() ? sim::SerialOutput::NewPseudoTerminal(options.link)
                                                      : sim::SerialOutput::OpenDevice(options.device);
    // Set up before either receiver exists, so the watcher sees their first bytes. With a device
    // this throws, and the program ends with 1.
    if (options.loseUnread) output.LoseUnread(*options.loseUnread, options.staleAfterSwitch);
    log.Say(output.Path());
    log.Say(sim::kKeysText);
    {
      sim::ReceiverPower power(output, log, options.power);
      // Destroyed at the end of this inner block, which joins its thread: nothing it writes can
      // overlap the final read below or outlive output and log.
      sim::RunningReceiver running(output, log, options.power.aisPerSecond, options.power.firstSeed,
                                   options.installation);
      if (options.powerUpRate) power.PowerCycle(*options.powerUpRate);
      if (options.runningRate) running.Start(*options.runningRate);
      sim::RunCommandLoop(power, running, log);
      if (options.stopOnQuit != 0) sim::StopProgram(options.stopOnQuit, std::chrono::seconds(10));
    }
    if (const std::string sent = output.TakeWhatThePortSent(); !sent.empty()) {
      std::cerr << "receiver_sim: the port sent " << sent.size() << " bytes to the receiver:" << std::hex;
      // At most 32 bytes are shown. The mask undoes sign extension: where char is signed, 0xE9
      // would otherwise print as ffffffe9.
      for (const char c : sent.substr(0, 32)) std::cerr << ' ' << (static_cast<unsigned>(c) & 0xFFu);
      std::cerr << std::dec << (sent.size() > 32 ? " ...\n" : "\n");
    }
    log.Say("Quit.");
  } catch (const std::exception& e) {
    std::cerr << "receiver_sim: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
