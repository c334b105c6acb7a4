/*
 * Asks Windows for the path of the running program's own executable file.
 */
#include "app/platform/ApplicationTitle.h"

#include <windows.h>

namespace platform {

std::string ProgramFilePath() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length);
}

}  // namespace platform
