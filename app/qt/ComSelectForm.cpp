/*
 * Builds the dialog in which the user picks another serial port, and runs it. The constructor
 * lists the existing ports and ties the buttons to accept and reject; PromptForPort shows the form
 * modally and reads the choice while the form still lives.
 */
#include "app/qt/ComSelectForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/platform/ScreenCursor.h"
#include "port/ComPort.h"

namespace platform {

TComSelectForm::TComSelectForm()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName("ComSelectForm");
  setWindowTitle("Select Port");

  auto* text = new QLabel("The configured serial port is not valid.\nPlease choose another port.", this);

  PortsComboBox = new QComboBox(this);
  PortsComboBox->setObjectName("PortsComboBox");
  for (std::uint16_t n = 1; n <= 50; ++n) {
    if (port::PortExists(n)) PortsComboBox->addItem(QString::fromStdString(port::PortDisplayName(n)));
  }
  // An empty list has no entry to select, for which Qt uses -1.
  PortsComboBox->setCurrentIndex(PortsComboBox->count() > 0 ? 0 : -1);

  OkBtn = new QPushButton("OK", this);
  OkBtn->setObjectName("OkBtn");
  OkBtn->setDefault(true);
  AbortBtn = new QPushButton("Cancel", this);
  AbortBtn->setObjectName("AbortBtn");
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(AbortBtn, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkBtn);
  buttons->addWidget(AbortBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addWidget(PortsComboBox);
  layout->addLayout(buttons);
  // Binds the dialog to its layout's size, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

int PromptForPort() {
  // Declared before the form, so the cursor is put back only after the form is gone.
  TModalCursorScope cursor;
  TComSelectForm form;
  // Cancelling gives -1; an entry such as "COM12" gives 12, as three characters are skipped.
  if (form.exec() != QDialog::Accepted) return -1;
  // The number is read from the entry's text from its fourth character on.
  return form.PortsComboBox->currentText().mid(3).toInt();
}

}  // namespace platform
