#include "app/qt/Form1Window.h"

#include <algorithm>
#include <stdexcept>

#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include "app/Unit1.h"
#include "app/platform/ExceptionBox.h"
#include "app/qt/EnterIgnored.h"
#include "app/qt/HealthWindow.h"
#include "app/qt/JpegDecoder.h"
#include "ui_Unit1.h"

namespace platform {
namespace {

// How long the window manager may take to put its frame round the window.
constexpr int kFramePollMs = 20;
constexpr int kFramePolls = 100;

}  // namespace

TForm1Window::TForm1Window(TForm1& form) : form_(form), ui_(std::make_unique<Ui::TForm1>()) {
  ui_->setupUi(this);
  Label4 = ui_->Label4;
  Label5 = ui_->Label5;
  GroupBox1 = ui_->GroupBox1;
  ComboBox1 = ui_->ComboBox1;
  BitBtn3 = ui_->BitBtn3;
  Panel2 = ui_->Panel2;
  Image2 = ui_->Image2;
  Panel1 = ui_->Panel1;
  HealthButton = ui_->HealthButton;

  setWindowIcon(QIcon(":/assets/icon.png"));
  Label4->adjustSize();
  Label5->adjustSize();
  BitBtn3->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  LoadLogo();
  connect(BitBtn3, &QPushButton::clicked, this, &QWidget::close);
  connect(HealthButton, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { OpenHealth(); }); });
  WatchSelector();
}

TForm1Window::~TForm1Window() = default;

void TForm1Window::LoadLogo() {
  try {
    QFile logo(":/assets/logo.jpg");
    if (!logo.open(QIODevice::ReadOnly)) throw std::runtime_error("the logo picture is missing");
    Image2->setPixmap(QPixmap::fromImage(DecodeJpeg(logo.readAll())));
  } catch (...) {
    ShowException(this, std::current_exception());
  }
}

// On the port chosen here, which the window lends while the health window
// listens there; with none, on every port.
void TForm1Window::OpenHealth() { OpenHealthWindow(form_.ChosenPort(), form_.PortLender()); }

void TForm1Window::WatchSelector() {
  IgnoreEnter(ComboBox1);
  // Qt's combo box, when its edit field loses the focus (to a box, to Exit,
  // to another window), replaces a text that matches an entry with letter
  // case ignored by that entry and reports it as picked: "com1" would
  // become "COM1" and open a port the user did not name. The text stays as
  // typed.
  QObject::disconnect(ComboBox1->lineEdit(), &QLineEdit::editingFinished, ComboBox1, nullptr);
  connect(ComboBox1, &QComboBox::editTextChanged, this, [this] { SelectorChanged(); });
  // Picking an entry is a change even when the entry is the one shown: the
  // user may be trying a port again.
  connect(ComboBox1, &QComboBox::activated, this, [this] { SelectorChanged(); });
}

// Qt may report one user change several times (a typed character that it
// completes from an entry changes the text twice; a pick changes the text
// and reports the pick). The change event comes once, after the keystroke or
// the pick, with the text as it then stands.
void TForm1Window::SelectorChanged() {
  if (fillingSelector_ || changePending_) return;
  changePending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        changePending_ = false;
        RunGuarded(this, [this] { form_.ComboBox1Change(ComboBox1); });
      },
      Qt::QueuedConnection);
}

void TForm1Window::AddPortEntry(const std::string& name) {
  fillingSelector_ = true;
  ComboBox1->addItem(QString::fromStdString(name));
  fillingSelector_ = false;
}

void TForm1Window::SelectEntry(int index) {
  fillingSelector_ = true;
  ComboBox1->setCurrentIndex(index);
  fillingSelector_ = false;
}

std::string TForm1Window::SelectorText() const { return ComboBox1->currentText().toStdString(); }

void TForm1Window::ShowCentred() {
  CentreOnScreen();
  show();
  raise();
  activateWindow();
  ComboBox1->setFocus();
  CentreOnceFramed();
}

void TForm1Window::CentreOnScreen() {
  const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen->availableGeometry();
  const QSize outer = frameGeometry().size();
  move(std::max(area.left(), area.left() + (area.width() - outer.width()) / 2),
       std::max(area.top(), area.top() + (area.height() - outer.height()) / 2));
}

// The frame of a window manager is known only some time after the window is
// shown; until then the window is centred without it. Centre once more when
// the frame has come.
void TForm1Window::CentreOnceFramed() {
  auto* poll = new QTimer(this);
  poll->setInterval(kFramePollMs);
  connect(poll, &QTimer::timeout, this, [this, poll, polls = 0]() mutable {
    const bool framed = windowHandle() != nullptr && !windowHandle()->frameMargins().isNull();
    if (framed) CentreOnScreen();
    if (!framed && ++polls < kFramePolls) return;
    poll->stop();
    poll->deleteLater();
  });
  poll->start();
}

}  // namespace platform

std::unique_ptr<TFormWindow> NewFormWindow(TForm1& form) { return std::make_unique<platform::TForm1Window>(form); }
