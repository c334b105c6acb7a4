#pragma once
// --picture FILE: the report's pictures, the reach and the traffic side by
// side, as SVG, written with the final report.
#include <optional>
#include <ostream>
#include <string>

#include "app/report/HealthReport.h"
#include "app/listening/PartFile.h"

namespace console {

// FILE.part opened before any listening or reading, so that a file that
// cannot be written fails at once: told on err, false.
bool OpenPictureFile(std::optional<listening::TPartFile>& file, const std::string& path, std::ostream& err);

// The pictures of the report's figures written and FILE.part renamed; a
// failure is told on err and gives exit code 1, else exitCode stays. A
// report without figures (no rate found) draws nothing, said so.
int FinishPictureFile(listening::TPartFile& file, const report::THealthReport& report, std::ostream& err, int exitCode);

}  // namespace console
