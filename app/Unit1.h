#pragma once
// The main window: the port selector, the instructions and the baud-rate
// check. Its handlers are named after the component and the event.
#include <memory>
#include <string>

#include <QWidget>

#include "packet/DataPacket.h"
#include "port/ComPort.h"
#include "port/Component.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

namespace Ui {
class TForm1;
}

namespace platform {
class TTimer;
}

class TForm1 final : public QWidget {
public:
  // Creates the controls and components, then runs FormCreate, which shows
  // the window and the instruction box and opens the first port.
  TForm1();
  ~TForm1() override;

  // Controls of the form description.
  QLabel* Label4;
  QLabel* Label5;
  QGroupBox* GroupBox1;
  QComboBox* ComboBox1;
  QPushButton* BitBtn3;
  QFrame* Panel2;
  QLabel* Image2;
  QLabel* Panel1;

  // Non-visual components, owned by components_ and created in this order.
  port::TComPort* ComPort1;
  packet::TDataPacket* DataPacket_Baud;
  platform::TTimer* Timer1;
  packet::TDataPacket* DataPacket_GPRMC;

  void FormCreate(QObject* sender);
  void ComboBox1Change(QObject* sender);
  void DataPacket_BaudStringPacket(port::TComponent* sender, const std::string& data);
  void DataPacket_GPRMCStringPacket(port::TComponent* sender, const std::string& data);
  void Timer1Timer(port::TComponent* sender);
  // A detector that timed out switches itself off; without these it would
  // stay off for good and every later check would give a wrong verdict.
  void DataPacket_BaudTimeout(port::TComponent* sender);
  void DataPacket_GPRMCTimeout(port::TComponent* sender);

private:
  void LoadControls();
  void LoadComponents();
  packet::TDataPacket* NewLineDetector(const char* name, const char* startString);
  void CentreOnScreen();
  void OpenPortOrWarn();
  void ShowVerdict(const std::string& text);

  std::unique_ptr<Ui::TForm1> ui_;
  std::unique_ptr<port::TComponent> components_;
  // Set while the program itself fills the selector: such changes are no
  // user's choice and raise no change event.
  bool fillingSelector_ = false;
  bool changePending_ = false;
};

// The one main window, set before its creation code runs.
extern TForm1* Form1;
