#pragma once
// Whether a standard stream shows on a terminal: the spinner draws on one
// only, never into a file or a pipe.
#include <cstdio>

namespace console {

bool IsTerminal(std::FILE* stream);

}  // namespace console
