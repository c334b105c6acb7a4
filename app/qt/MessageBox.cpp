#include "app/platform/MessageBox.h"

#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "app/platform/ApplicationTitle.h"
#include "app/platform/ScreenCursor.h"

namespace platform {
namespace {

// Off unless asked for (QT_LOGGING_RULES="dozedodur.boxes.debug=true"): each
// box on standard error once it is up, for a check with no screen to read it
// from, such as the package checks on the offscreen platform.
Q_LOGGING_CATEGORY(boxesShown, "dozedodur.boxes", QtWarningMsg)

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
  QTimer::singleShot(0, &box, [&box] {
    qCDebug(boxesShown).noquote() << "shown:" << box.windowTitle() + ":" << box.text().section('\n', 0, 0);
  });
  box.exec();
}

}  // namespace platform
