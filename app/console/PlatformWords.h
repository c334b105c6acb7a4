#pragma once
// The words the console check's texts use for this system's ports and for
// the ways it is stopped, so that its help speaks the user's system and
// promises only what the program does there; and how far its COM numbers go.

#include <cstdint>

namespace console {

struct TPlatformWords {
  std::uint16_t lastComNumber;   // the highest COM number the check takes
  const char* portOption;        // what --port takes, wrapped for the help
  const char* device7;           // COM7's device, as shown
  const char* deviceJson1;       // COM1's and COM7's inside a JSON string
  const char* deviceJson7;
  const char* stops;             // what ends --watch
  const char* stoppedExitCodes;  // the help's lines on the exit codes of a stop
  const char* noPortHint;        // what to do when no port is found
  const char* skippedPorts;      // what --port all does with held ports
  const char* busyDeniedExitCodes;  // the help's lines on exit codes 4 and 5
  const char* reportDocument;       // where the installed documents tell the report
};

const TPlatformWords& PlatformWords();

}  // namespace console
