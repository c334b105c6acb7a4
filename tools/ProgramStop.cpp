/*
 * Asks a process to end and polls /proc until it has, since waitpid would serve only for a child.
 */
#include "ProgramStop.h"

#include <signal.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

namespace sim {

namespace {

bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The state follows the parenthesised command name.
  const auto close = line.rfind(')');
  // The last parenthesis counts because a name may hold some: in "12 (a) b) S" the state S stands
  // two places after it.
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z' && line[close + 2] != 'X';
}

}  // namespace

void StopProgram(pid_t pid, std::chrono::milliseconds grace) {
  // ESRCH means the process has already ended, so there is nothing to wait for or report.
  if (kill(pid, SIGTERM) != 0) {
    if (errno != ESRCH) std::cerr << "receiver_sim: cannot stop process " << pid << ": " << std::strerror(errno) << '\n';
    return;
  }
  const auto end = std::chrono::steady_clock::now() + grace;
  while (Running(pid)) {
    if (std::chrono::steady_clock::now() > end) {
      std::cerr << "receiver_sim: process " << pid << " has not ended " << grace.count()
                << " ms after SIGTERM; closing the line anyway\n";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace sim
