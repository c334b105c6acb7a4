/*
 * Claims the picture's file early and fills it once the report is there, turning a runtime_error
 * at either step into a line on standard error. Opening must have succeeded before finishing is
 * called.
 */
#include "app/console/PictureFile.h"

#include <stdexcept>

#include "app/console/ExitCodes.h"
#include "app/pictures/HealthPictures.h"
#include "app/pictures/SvgWriter.h"

namespace console {

bool OpenPictureFile(std::optional<listening::TPartFile>& file, const std::string& path, std::ostream& err) {
  try {
    // If the constructor throws, file is left empty.
    file.emplace(path);
    return true;
  } catch (const std::runtime_error& e) {
    err << "dozedodur-check: " << e.what() << std::endl;
    return false;
  }
}

int FinishPictureFile(listening::TPartFile& file, const report::THealthReport& report, std::ostream& err, int exitCode) {
  if (!report.figures) {
    // The check's own failure (no rate, no port) is the one to tell by.
    err << "dozedodur-check: nothing drawn to " << file.Path() << ": no rate was found" << std::endl;
    return exitCode;
  }
  try {
    file.Out() << pictures::SvgDocument(pictures::HealthPictures(*report.figures, report.horizonNm));
    file.Finish();
  } catch (const std::runtime_error& e) {
    err << "dozedodur-check: " << e.what() << std::endl;
    // A picture that could not be written overrides even a successful check's exit code.
    return kExitFailure;
  }
  return exitCode;
}

}  // namespace console
