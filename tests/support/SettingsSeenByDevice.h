#pragma once
// Under Wine: the line settings of a pseudo-terminal as the device side sees
// them (what tcgetattr reads on its slave), by name: "ispeed", "ospeed",
// "csize", and 0 or 1 for each flag ("parenb", "cstopb", "clocal", "crtscts",
// "ixon", "ixoff", "icanon", "opost", ...).
#include <map>
#include <string>

#include "tests/support/Pty.h"

namespace testsupport {

std::map<std::string, int> SettingsSeenByDevice(const TPty& pty);

}  // namespace testsupport
