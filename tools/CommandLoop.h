#pragma once
// The simulator's keys: read from standard input (a terminal is switched to
// single keys without echo for the time of the loop) until the user quits or
// a signal (SIGINT, SIGTERM, SIGHUP) asks to.
#include "EventLog.h"
#include "ReceiverPower.h"
#include "RunningReceiver.h"

namespace sim {

// The power keys switch the running receiver off first, and the running
// key the powered one: one of them talks at a time.
void RunCommandLoop(ReceiverPower& power, RunningReceiver& running, EventLog& log);

extern const char* const kKeysText;

}  // namespace sim
