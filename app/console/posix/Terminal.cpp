#include "app/console/Terminal.h"

#include <unistd.h>

namespace console {

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

}  // namespace console
