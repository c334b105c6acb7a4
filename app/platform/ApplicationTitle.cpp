/*
 * Derives the program's title from the path of its file.
 */
#include "app/platform/ApplicationTitle.h"

#include <cctype>

namespace platform {

std::string TitleFromProgramFile(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  // Either kind of slash ends the folder part: /opt/REACH.bin becomes REACH.bin, then REACH and
  // finally Reach.
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  name = name.substr(0, name.find('.'));  // all of it when there is no dot
  for (std::size_t i = 1; i < name.size(); ++i)
    name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  return name;
}

std::string ApplicationTitle() { return TitleFromProgramFile(ProgramFilePath()); }

}  // namespace platform
