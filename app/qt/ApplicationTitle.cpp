/*
 * Gives Qt's path of the program; the application object must exist first.
 */
#include "app/platform/ApplicationTitle.h"

#include <QCoreApplication>

namespace platform {

std::string ProgramFilePath() { return QCoreApplication::applicationFilePath().toStdString(); }

}  // namespace platform
