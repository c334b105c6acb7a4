#pragma once
// A real receiver's recording from tests/sentences/captures as the port
// read it: its lines without the '#' header, each ending in CR LF.
#include <string>

namespace sentences {

// Raises std::runtime_error when the recording cannot be read.
std::string CaptureStream(const std::string& file);

}  // namespace sentences
