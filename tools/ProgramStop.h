#pragma once
// Ends the program that reads the simulator's line before the line goes
// away, so that it can close its port in order.
#include <sys/types.h>

#include <chrono>

namespace sim {

// Sends SIGTERM to pid and waits until it has ended (a zombie counts as
// ended), up to grace. Says on standard error what went wrong, if anything.
void StopProgram(pid_t pid, std::chrono::milliseconds grace);

}  // namespace sim
