#pragma once
// The "Receiver health" window in Qt: shows what the toolkit-free session
// gives (its state, the ports to choose from, the report and the pictures)
// and passes on what the user does. Non-modal; the session starts as the
// window opens and stops as it closes, which gives a lent port back.
#include <memory>
#include <optional>

#include <QWidget>

#include "app/healthview/HealthSession.h"
#include "app/listening/CheckPort.h"

class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace platform {

class THealthPicturesView;

class THealthWindow final : public QWidget {
public:
  // On the port chosen in the main window, or on every port there is at
  // each start. Deletes itself when closed.
  THealthWindow(std::optional<listening::TCheckPort> chosen, healthview::TPortLender lender);
  ~THealthWindow() override;

  // A new session with the settings as they stand (the window's "Start").
  void Start();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void StartSession();
  void EndSession();
  void ShowSession();
  void ShowReportText(const QString& text);
  void ChooseCandidate();
  void CopyReport();
  void SaveFiles();

  std::optional<listening::TCheckPort> chosen_;
  healthview::TPortLender lender_;
  std::unique_ptr<listening::TListenLoop> loop_;
  std::unique_ptr<healthview::THealthSession> session_;

  QLabel* state_;
  QWidget* choosing_;
  QListWidget* candidates_;
  QPushButton* listen_;
  QPlainTextEdit* report_;
  THealthPicturesView* pictures_;
  QSpinBox* minutes_;
  QDoubleSpinBox* antennaMetres_;
  QPushButton* start_;
  QPushButton* stop_;
  QPushButton* copy_;
  QPushButton* save_;
  QPushButton* close_;
};

// Opens the window, in front, and starts listening.
THealthWindow* OpenHealthWindow(std::optional<listening::TCheckPort> chosen, healthview::TPortLender lender);

}  // namespace platform
