#include "app/platform/MessageBox.h"

#include <QMessageBox>
#include <QPushButton>

#include "app/platform/ApplicationTitle.h"
#include "app/platform/ScreenCursor.h"

namespace platform {
namespace {

QString Caption(TMessageKind kind) {
  switch (kind) {
    case mkInformation: return QStringLiteral("Informationen");
    case mkWarning: return QStringLiteral("Warnung");
    case mkError: return QString::fromStdString(ApplicationTitle());
  }
  return {};
}

QMessageBox::Icon Icon(TMessageKind kind) {
  switch (kind) {
    case mkInformation: return QMessageBox::Information;
    case mkWarning: return QMessageBox::Warning;
    case mkError: return QMessageBox::Critical;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

void ShowMessageBox(TMessageKind kind, const std::string& text) {
  TModalCursorScope cursor;
  // No parent: the box is centred on the screen and, being application
  // modal, disables every other window of the program while it is open.
  QMessageBox box(Icon(kind), Caption(kind), QString::fromStdString(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  box.exec();
}

}  // namespace platform
