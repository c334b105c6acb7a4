#include "app/qt/EnterIgnored.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace platform {
namespace {

class TEnterFilter final : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void IgnoreEnter(QComboBox* combo) {
  auto* filter = new TEnterFilter(combo);
  // The combo box has the focus and hands keys to its line edit itself.
  combo->installEventFilter(filter);
  if (QLineEdit* edit = combo->lineEdit()) edit->installEventFilter(filter);
}

}  // namespace platform
