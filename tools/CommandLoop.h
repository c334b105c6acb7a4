#pragma once
// The simulator's keys: read from standard input (a terminal is switched to
// single keys without echo for the time of the loop) until the user quits or
// a signal (SIGINT, SIGTERM, SIGHUP) asks to.
#include "EventLog.h"
#include "ReceiverPower.h"

namespace sim {

void RunCommandLoop(ReceiverPower& power, EventLog& log);

extern const char* const kKeysText;

}  // namespace sim
