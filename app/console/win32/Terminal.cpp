#include "app/console/Terminal.h"

#include <io.h>

namespace console {

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

}  // namespace console
