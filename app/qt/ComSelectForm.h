#pragma once
// The "Select Port" dialog the port shows when it is opened with no port
// number: the ports COM1 to COM50 that exist, the first one selected.
#include <QDialog>

class QComboBox;
class QPushButton;

namespace platform {

class TComSelectForm final : public QDialog {
  Q_OBJECT

public:
  TComSelectForm();

  QComboBox* PortsComboBox;
  QPushButton* OkBtn;
  QPushButton* AbortBtn;
};

// The port layer's prompt: shows the dialog and returns the chosen number,
// 0 for "OK" with nothing to choose from, or -1 for "Cancel" and the close
// box.
int PromptForPort();

}  // namespace platform
