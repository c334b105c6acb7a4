#pragma once
// The main window in Qt: the controls of the form description, the logo, and
// the port selector's user changes passed on to the window's logic.
#include <QWidget>

#include "app/FormWindow.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

namespace Ui {
class TForm1;
}

namespace platform {

class TForm1Window final : public QWidget, public TFormWindow {
public:
  explicit TForm1Window(TForm1& form);
  ~TForm1Window() override;

  void ShowCentred() override;
  void AddPortEntry(const std::string& name) override;
  void SelectEntry(int index) override;
  std::string SelectorText() const override;

  // Controls of the form description.
  QLabel* Label4;
  QLabel* Label5;
  QGroupBox* GroupBox1;
  QComboBox* ComboBox1;
  QPushButton* BitBtn3;
  QFrame* Panel2;
  QLabel* Image2;
  QLabel* Panel1;
  // Opens the receiver health window.
  QPushButton* HealthButton;

private:
  void LoadLogo();
  void WatchSelector();
  void OpenHealth();
  void SelectorChanged();
  void CentreOnScreen();
  void CentreOnceFramed();

  TForm1& form_;
  std::unique_ptr<Ui::TForm1> ui_;
  // Set while the program itself fills the selector: such changes are no
  // user's choice and raise no change event.
  bool fillingSelector_ = false;
  bool changePending_ = false;
};

}  // namespace platform
