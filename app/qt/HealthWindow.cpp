/*
 * Builds the health window and ties its controls to one listening session at a time. Starting ends
 * the previous session, gathers the settings from the controls and creates a new session, whose
 * change callback leads back to ShowSession. That method derives the text, the pictures, the port
 * list and the enabled buttons from the session's phase, so the widgets keep little state of their
 * own. The picture view holds a plain pointer to the session, which is why a session is taken down
 * in a fixed order.
 */
#include "app/qt/HealthWindow.h"

#include <vector>

#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/pictures/HealthPictures.h"
#include "app/platform/ExceptionBox.h"
#include "app/qt/DisplayListPainter.h"
#include "app/qt/HealthPicturesView.h"
#include "port/posix/PortMap.h"

namespace platform {
namespace {

using healthview::TPhase;

constexpr int kMinutesPerHour = 60;

QPushButton* Button(const char* text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setAutoDefault(false);
  return button;
}

// A label that names its control, for the eye and for a screen reader.
QLabel* Naming(const char* text, QWidget* control, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(control);
  // The ampersand marks the shortcut letter that moves the focus to the buddy; a screen reader
  // gets "Listening time" from "Listening &time".
  control->setAccessibleName(QString(text).remove('&'));
  return label;
}

// Heard means there is a report to show, Running that the session can still be stopped. The two
// overlap: listening is both, choosing is running but not heard, ended is heard but not running,
// and not found is neither.
bool Heard(TPhase phase) { return phase == TPhase::kListening || phase == TPhase::kEnded; }
bool Running(TPhase phase) { return phase != TPhase::kEnded && phase != TPhase::kNotFound; }

}  // namespace

THealthWindow::THealthWindow(std::optional<listening::TCheckPort> chosen, healthview::TPortLender lender)
    : chosen_(std::move(chosen)), lender_(std::move(lender)) {
  // Closing deletes the object, so it must be created with new and not be used after it has
  // closed.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Doze-Dodur receiver health");
  setWindowIcon(QIcon(":/assets/icon.png"));

  state_ = new QLabel(this);
  state_->setWordWrap(true);

  choosing_ = new QWidget(this);
  candidates_ = new QListWidget(choosing_);
  listen_ = Button("&Listen", choosing_);
  auto* choosingLayout = new QHBoxLayout(choosing_);
  choosingLayout->setContentsMargins(0, 0, 0, 0);
  choosingLayout->addWidget(Naming("Ports with a receiver", candidates_, choosing_), 0, Qt::AlignTop);
  choosingLayout->addWidget(candidates_, 1);
  choosingLayout->addWidget(listen_, 0, Qt::AlignTop);
  candidates_->setMaximumHeight(100);
  // Stays hidden until a session enters the choosing phase.
  choosing_->hide();

  report_ = new QPlainTextEdit(this);
  report_->setReadOnly(true);
  report_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  report_->setTabChangesFocus(true);
  report_->setLineWrapMode(QPlainTextEdit::NoWrap);
  report_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  report_->setAccessibleName("Report");

  pictures_ = new THealthPicturesView(this);

  minutes_ = new QSpinBox(this);
  minutes_->setRange(1, static_cast<int>(healthview::kLongestListening.count() / kMinutesPerHour));
  minutes_->setValue(static_cast<int>(healthview::kDefaultListening.count() / kMinutesPerHour));
  minutes_->setSuffix(" min");
  // The lowest value stands for "not given": no height, no radio horizon.
  antennaMetres_ = new QDoubleSpinBox(this);
  antennaMetres_->setRange(0.0, 1000.0);
  antennaMetres_->setDecimals(1);
  antennaMetres_->setSpecialValueText("not given");
  antennaMetres_->setValue(0.0);

  start_ = Button("&Start", this);
  stop_ = Button("S&top", this);
  copy_ = Button("&Copy report", this);
  save_ = Button("Sa&ve…", this);
  close_ = Button("Cl&ose", this);

  auto* settings = new QHBoxLayout;
  settings->addWidget(Naming("Listening &time", minutes_, this));
  settings->addWidget(minutes_);
  settings->addSpacing(16);
  settings->addWidget(Naming("&Antenna height (m)", antennaMetres_, this));
  settings->addWidget(antennaMetres_);
  settings->addStretch(1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {start_, stop_, copy_, save_}) buttons->addWidget(button);
  buttons->addStretch(1);
  buttons->addWidget(close_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(state_);
  layout->addWidget(choosing_);
  layout->addWidget(report_, 1);
  layout->addWidget(pictures_, 1);
  layout->addLayout(settings);
  layout->addLayout(buttons);

  setTabOrder(candidates_, listen_);
  setTabOrder(listen_, report_);
  setTabOrder(report_, minutes_);
  setTabOrder(minutes_, antennaMetres_);
  setTabOrder(antennaMetres_, start_);
  setTabOrder(start_, stop_);
  setTabOrder(stop_, copy_);
  setTabOrder(copy_, save_);
  setTabOrder(save_, close_);

  connect(listen_, &QPushButton::clicked, this, [this] { ChooseCandidate(); });
  // Double-click or Enter on a port.
  connect(candidates_, &QListWidget::itemActivated, this, [this] { ChooseCandidate(); });
  connect(start_, &QPushButton::clicked, this, [this] { Start(); });
  connect(stop_, &QPushButton::clicked, this, [this] { session_->Stop(); });
  connect(copy_, &QPushButton::clicked, this, [this] { CopyReport(); });
  connect(save_, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { SaveFiles(); }); });
  connect(close_, &QPushButton::clicked, this, &QWidget::close);
  connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this, &QWidget::close);

  // There is no session yet, and the handlers of these three buttons use session_ without checking
  // it. ShowSession enables them by phase.
  for (QPushButton* button : {stop_, copy_, save_}) button->setEnabled(false);
  resize(1000, 860);
}

// Covers a window destroyed without being closed; after a close the session is already gone and
// this does nothing.
THealthWindow::~THealthWindow() { EndSession(); }

void THealthWindow::Start() {
  RunGuarded(this, [this] { StartSession(); });
}

void THealthWindow::closeEvent(QCloseEvent* event) {
  // Deletion on close is deferred to the event loop, so the session ends here rather than waiting
  // for the destructor.
  EndSession();
  event->accept();
}

// The settings as they stand now; the last session, if any, ends first so
// that the port it lent is back before the new one asks for it. Every port
// is listed again: an adapter plugged in since is searched too.
void THealthWindow::StartSession() {
  EndSession();
  // Made at the first start and reused by later sessions. The session is given a reference to it,
  // so the loop must outlive the session; the member order in the class sees to that on
  // destruction.
  if (!loop_) loop_ = healthview::NewWindowListenLoop();
  healthview::THealthSettings settings;
  settings.ports = chosen_ ? std::vector{*chosen_} : listening::FoundPorts(port::kMaxMappedPort);
  settings.listenFor = std::chrono::minutes(minutes_->value());
  // The setting is left untouched at the minimum of 0.0, shown as "not given". With one decimal,
  // 0.1 is the lowest height passed on.
  if (antennaMetres_->value() > antennaMetres_->minimum()) settings.antennaMetres = antennaMetres_->value();
  settings.lender = lender_;
  session_ = std::make_unique<healthview::THealthSession>(*loop_, std::move(settings));
  // Set before Start so that a change reported during the start is shown too. The call to
  // ShowSession afterwards draws the first state even if none was reported.
  session_->OnChanged = [this] { ShowSession(); };
  session_->Start();
  ShowSession();
}

void THealthWindow::EndSession() {
  if (!session_) return;
  // The view lets go of its pointer before the session is destroyed, and the callback is removed
  // before Stop so that stopping cannot redraw from a session on its way out.
  pictures_->Show(nullptr);
  session_->OnChanged = nullptr;
  session_->Stop();
  session_.reset();
}

void THealthWindow::ShowSession() {
  const TPhase phase = session_->Phase();
  state_->setText(QString::fromStdString(session_->StateText()));

  const bool choosing = phase == TPhase::kChoosing;
  // An empty list serves as the mark that the choice is not yet on show. Later updates in the same
  // phase therefore leave the user's selected row and the focus alone, and clearing the list on
  // leaving the phase lets the next session fill it afresh.
  if (choosing && candidates_->count() == 0) {
    for (const std::string& candidate : session_->Candidates()) candidates_->addItem(QString::fromStdString(candidate));
    candidates_->setCurrentRow(0);
    choosing_->show();
    candidates_->setFocus();
  } else if (!choosing && candidates_->count() > 0) {
    choosing_->hide();
    candidates_->clear();
  }

  if (phase == TPhase::kNotFound)
    ShowReportText(QString::fromStdString(session_->NotFoundText()));
  else
    ShowReportText(Heard(phase) ? QString::fromStdString(session_->ReportText()) : QString());
  pictures_->Show(Heard(phase) ? session_.get() : nullptr);

  start_->setEnabled(!Running(phase));
  stop_->setEnabled(Running(phase));
  copy_->setEnabled(Heard(phase));
  save_->setEnabled(Heard(phase));
}

// Redrawn once a second: the reader keeps the place they scrolled to.
void THealthWindow::ShowReportText(const QString& text) {
  // Setting the same text again would lose the reader's selection for nothing. When the text does
  // change, setPlainText moves the view to the top, so the scroll position is read before and put
  // back after.
  if (report_->toPlainText() == text) return;
  QScrollBar* bar = report_->verticalScrollBar();
  const int at = bar->value();
  report_->setPlainText(text);
  bar->setValue(at);
}

void THealthWindow::ChooseCandidate() {
  // Rows were added in the order of the session's candidates, so the row number is the candidate's
  // index. It is -1 when no row is current.
  const int row = candidates_->currentRow();
  if (row < 0 || !session_ || session_->Phase() != TPhase::kChoosing) return;
  session_->Choose(static_cast<std::size_t>(row));
}

void THealthWindow::CopyReport() {
  QGuiApplication::clipboard()->setText(QString::fromStdString(session_->ReportText()));
}

void THealthWindow::SaveFiles() {
  const QString base = QFileDialog::getSaveFileName(this, "Save the report",
                                                    QDir::home().filePath(QString::fromStdString(session_->SaveName())));
  // An empty name means the dialog was cancelled.
  if (base.isEmpty()) return;
  session_->Save(QFile::encodeName(base).toStdString());
  // The picture is laid out afresh at a fixed size, whatever the window's size. The chosen name is
  // a base: "report" gives "report.png", and "report.txt" would give "report.txt.png".
  SaveDisplayListPng(session_->Pictures(pictures::kHealthPicturesWidth, pictures::kHealthPicturesHeight),
                     base + ".png");
}

// Each call opens a further window that nobody owns: it deletes itself on closing, so the returned
// pointer is good only until then. Start comes last, with the window already shown.
THealthWindow* OpenHealthWindow(std::optional<listening::TCheckPort> chosen, healthview::TPortLender lender) {
  auto* window = new THealthWindow(std::move(chosen), std::move(lender));
  window->show();
  window->raise();
  window->activateWindow();
  window->Start();
  return window;
}

}  // namespace platform
