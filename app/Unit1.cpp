#include "app/Unit1.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

#include "app/OpenFailureNote.h"
#include "app/check/BaudCheck.h"
#include "app/qt/Beep.h"
#include "app/qt/EnterIgnored.h"
#include "app/qt/ExceptionBox.h"
#include "app/qt/JpegDecoder.h"
#include "app/qt/MessageBox.h"
#include "app/qt/ScreenCursor.h"
#include "app/qt/Timer.h"
#include "ui_Unit1.h"

using platform::TTimer;

TForm1* Form1 = nullptr;

namespace {

constexpr std::uint16_t kFirstPort = 1;
constexpr std::uint16_t kLastPort = 50;

const char* const kInstructions =
    "1.\tConnect the Tarnel to the serial port\r\nof your computer.\r\n"
    "White cable to pin 2 of the SUB-D9 connector.\r\n"
    "Green cable to pin 5 of the SUB-D9 connector.\r\n"
    "2.\tChoose the correct COM port\r\n"
    "3.\tTurn on the supply voltage of the Tarnel\r\n"
    "4.\tRead the result\r\n\nThat it is.";
const char* const kPortNotAvailable = "COM-Port not available. Choose another.";

}  // namespace

TForm1::TForm1() : ui_(std::make_unique<Ui::TForm1>()) {
  Form1 = this;
  LoadControls();
  LoadComponents();
  platform::RunGuarded(this, [this] { FormCreate(this); });
}

TForm1::~TForm1() {
  // The window's handlers must not run while it is going away: a detector's
  // event that is waiting when its port closes would reach a half-destroyed
  // window.
  DataPacket_Baud->OnStringPacket = nullptr;
  DataPacket_Baud->OnTimeout = nullptr;
  DataPacket_GPRMC->OnStringPacket = nullptr;
  DataPacket_GPRMC->OnTimeout = nullptr;
  Timer1->OnTimer = nullptr;
  // The controls go first, then the components, newest first: both
  // detectors are gone before the port closes.
  delete ui_->ScrollBox;
  components_.reset();
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::LoadControls() {
  ui_->setupUi(this);
  Label4 = ui_->Label4;
  Label5 = ui_->Label5;
  GroupBox1 = ui_->GroupBox1;
  ComboBox1 = ui_->ComboBox1;
  BitBtn3 = ui_->BitBtn3;
  Panel2 = ui_->Panel2;
  Image2 = ui_->Image2;
  Panel1 = ui_->Panel1;

  setWindowIcon(QIcon(":/assets/icon.png"));
  Label4->adjustSize();
  Label5->adjustSize();
  BitBtn3->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  try {
    QFile logo(":/assets/logo.jpg");
    if (!logo.open(QIODevice::ReadOnly)) throw std::runtime_error("the logo picture is missing");
    Image2->setPixmap(QPixmap::fromImage(platform::DecodeJpeg(logo.readAll())));
  } catch (...) {
    platform::ShowException(this, std::current_exception());
  }

  connect(BitBtn3, &QPushButton::clicked, this, &QWidget::close);
  platform::IgnoreEnter(ComboBox1);
  // Qt changes the text twice for one typed character when it completes it
  // from an entry: first as typed, then completed. The change event comes
  // once, after the keystroke, with the text as it then stands.
  connect(ComboBox1, &QComboBox::editTextChanged, this, [this] {
    if (fillingSelector_ || changePending_) return;
    changePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          changePending_ = false;
          platform::RunGuarded(this, [this] { ComboBox1Change(ComboBox1); });
        },
        Qt::QueuedConnection);
  });
}

// Both detectors watch ComPort1 for whole lines that begin with their start
// string.
packet::TDataPacket* TForm1::NewLineDetector(const char* name, const char* startString) {
  auto* detector = new packet::TDataPacket(components_.get());
  check::SetUpLineDetector(*detector, name, startString, ComPort1);
  return detector;
}

void TForm1::LoadComponents() {
  components_ = std::make_unique<port::TComponent>(nullptr);
  components_->BeginLoad();

  ComPort1 = new port::TComPort(components_.get());
  ComPort1->SetName("ComPort1");
  ComPort1->SetBaud(check::kPortBaud);
  ComPort1->SetAutoOpen(false);

  DataPacket_Baud = NewLineDetector("DataPacket_Baud", check::kBaudLineStart);
  DataPacket_Baud->OnStringPacket = [this](port::TComponent* s, const std::string& d) {
    DataPacket_BaudStringPacket(s, d);
  };
  DataPacket_Baud->OnTimeout = [this](port::TComponent* s) { DataPacket_BaudTimeout(s); };

  Timer1 = new TTimer(components_.get());
  Timer1->SetName("Timer1");
  Timer1->SetEnabled(false);
  Timer1->SetInterval(check::kVerdictIntervalMs);
  Timer1->OnTimer = [this](port::TComponent* s) { Timer1Timer(s); };

  DataPacket_GPRMC = NewLineDetector("DataPacket_GPRMC", check::kRmcLineStart);
  DataPacket_GPRMC->OnStringPacket = [this](port::TComponent* s, const std::string& d) {
    DataPacket_GPRMCStringPacket(s, d);
  };
  DataPacket_GPRMC->OnTimeout = [this](port::TComponent* s) { DataPacket_GPRMCTimeout(s); };

  components_->EndLoad();
}

void TForm1::CentreOnScreen() {
  const QRect screen = (this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen())->geometry();
  const QSize outer = frameGeometry().size();
  move(std::max(screen.left(), screen.left() + (screen.width() - outer.width()) / 2),
       std::max(screen.top(), screen.top() + (screen.height() - outer.height()) / 2));
}

void TForm1::FormCreate(QObject* /*sender*/) {
  CentreOnScreen();
  show();
  raise();
  activateWindow();
  ComboBox1->setFocus();

  platform::ShowMessageBox(platform::mkInformation, kInstructions);

  // Every number is probed, also after the first port has been found.
  fillingSelector_ = true;
  for (std::uint16_t n = kFirstPort; n <= kLastPort; ++n) {
    if (!port::PortExists(n)) continue;
    ComboBox1->addItem(QString::fromStdString(port::PortDisplayName(n)));
    if (ComboBox1->count() == 1) {
      ComPort1->SetComNumber(n);
      ComboBox1->setCurrentIndex(0);
    }
  }
  fillingSelector_ = false;
  OpenPortOrWarn();
}

void TForm1::ComboBox1Change(QObject* /*sender*/) {
  ComPort1->SetOpen(false);
  // Exact match only: no trimming, no case folding, no leading zeros.
  const std::string text = ComboBox1->currentText().toStdString();
  for (std::uint16_t n = kFirstPort; n <= kLastPort; ++n) {
    if (port::PortDisplayName(n) == text) ComPort1->SetComNumber(n);
  }
  OpenPortOrWarn();
}

void TForm1::OpenPortOrWarn() {
  try {
    ComPort1->SetOpen(true);
  } catch (...) {
    // The user gets one plain warning; the reason goes to standard error.
    std::cerr << OpenFailureNote(ComPort1->ComNumber(), std::current_exception()) << std::endl;
    platform::ShowMessageBox(platform::mkWarning, kPortNotAvailable);
  }
}

void TForm1::DataPacket_BaudStringPacket(port::TComponent* /*sender*/, const std::string& /*data*/) {
  platform::SetScreenCursor(platform::crHourGlass);
  Timer1->SetEnabled(true);
}

void TForm1::DataPacket_GPRMCStringPacket(port::TComponent* /*sender*/, const std::string& /*data*/) {
  ShowVerdict(check::kVerdict4800);
}

void TForm1::Timer1Timer(port::TComponent* /*sender*/) { ShowVerdict(check::kVerdict38400); }

void TForm1::ShowVerdict(const std::string& text) {
  // Normal cursor and timer stopped before the box opens.
  platform::SetScreenCursor(platform::crDefault);
  platform::MessageBeep(platform::kSimpleBeep);
  Timer1->SetEnabled(false);
  platform::ShowMessageBox(platform::mkInformation, text);
}

void TForm1::DataPacket_BaudTimeout(port::TComponent* /*sender*/) {
  std::cerr << "DataPacket_Baud: a line began but did not end in time; watching for the next one" << std::endl;
  DataPacket_Baud->SetEnabled(true);
}

void TForm1::DataPacket_GPRMCTimeout(port::TComponent* /*sender*/) {
  std::cerr << "DataPacket_GPRMC: a line began but did not end in time; watching for the next one" << std::endl;
  DataPacket_GPRMC->SetEnabled(true);
}
