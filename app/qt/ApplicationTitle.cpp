#include "app/qt/ApplicationTitle.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace platform {

QString TitleFromProgramFile(const QString& path) {
  QString name = QFileInfo(path).fileName();
  name = name.left(name.indexOf(u'.'));  // all of it when there is no dot
  return name.left(1) + name.mid(1).toLower();
}

QString ApplicationTitle() { return TitleFromProgramFile(QCoreApplication::applicationFilePath()); }

}  // namespace platform
