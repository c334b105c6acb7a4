/*
 * Turns a recording into the byte stream a reader is fed, dropping empty lines and '#' lines.
 */
#include "tests/sentences/CaptureStream.h"

#include <fstream>
#include <stdexcept>

namespace sentences {

std::string CaptureStream(const std::string& file) {
  std::ifstream in(std::string(DD_CAPTURES_DIR) + "/" + file);
  if (!in) throw std::runtime_error("cannot read the recording " + file);
  std::string stream;
  for (std::string line; std::getline(in, line);) {
    // Files with LF and with CR LF endings thus give the same stream.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    stream += line + "\r\n";
  }
  return stream;
}

}  // namespace sentences
