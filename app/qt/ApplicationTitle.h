#pragma once
// The title the program goes by where no window names it (the error box's
// caption): the program file's name up to its first dot, with every letter
// after the first in lower case.
#include <QString>

namespace platform {

QString ApplicationTitle();
QString TitleFromProgramFile(const QString& path);

}  // namespace platform
