#pragma once
// The title the program goes by where no window names it (the error box's
// caption): the program file's name up to its first dot, with every letter
// after the first in lower case.
#include <string>

namespace platform {

std::string ApplicationTitle();
std::string TitleFromProgramFile(const std::string& path);

// Supplied by the toolkit: the full path of the running program file.
std::string ProgramFilePath();

}  // namespace platform
