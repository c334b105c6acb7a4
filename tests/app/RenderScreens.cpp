// Renders the main window and each of its boxes to PNG files, on Qt's
// offscreen platform, for a look at them; given a receiver's device, the
// health window too, after listening to it for SECONDS:
// render-screens OUTPUT_DIR [DEVICE SECONDS].
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "app/qt/PlatformWiring.h"
#include "app/Unit1.h"
#include "app/qt/Form1Window.h"
#include "app/qt/HealthWindow.h"
#include "tests/app/GuiScript.h"
#include "tests/support/Pty.h"

using namespace guitest;

namespace {

platform::TForm1Window* Win() { return static_cast<platform::TForm1Window*>(&Form1->Window()); }

QString outputDir;

void Save(QWidget* widget, const char* name) {
  const QString path = QDir(outputDir).filePath(QString(name) + ".png");
  if (!widget->grab().save(path)) std::fprintf(stderr, "render-screens: cannot write %s\n", qPrintable(path));
}

// Saves the box that is open now under name, then closes it.
void SaveBox(const char* name) {
  if (!WaitForBox().found) {
    std::fprintf(stderr, "render-screens: no box for %s\n", name);
    return;
  }
  OnGui([name] { Save(QApplication::activeModalWidget(), name); });
  CloseTopBox();
}

// The health window found the receiver on COM7, the only port, and heard
// it for seconds.
void SaveHealthWindow(const std::string& device, int seconds) {
  testsupport::TScopedPortMap map(testsupport::PortMapText({{7, device}}));
  platform::THealthWindow* window = OnGui([] { return platform::OpenHealthWindow(std::nullopt, {}); });
  const auto heard = [window] { return window->findChild<QPlainTextEdit*>()->toPlainText().contains("Verdict"); };
  if (!WaitUntil(heard, std::chrono::minutes(1))) {
    std::fprintf(stderr, "render-screens: the health window heard no receiver on %s\n", device.c_str());
    return;
  }
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  OnGui([window] {
    Save(window, "health-window");
    window->close();
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR [DEVICE SECONDS]\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  outputDir = argv[1];
  QDir().mkpath(outputDir);
  TPlatformWiring wiring;
  SetHandOver(&wiring.HandOver());

  testsupport::TPty com3;
  testsupport::TScopedPortMap map(testsupport::PortMapText({{3, com3.SlavePath()}}));
  RunScript([&] {
    OnGuiLater([] { new TForm1; });
    SaveBox("instructions");
    if (!WaitUntil([] { return Form1->ComPort1->Open(); })) return;
    OnGui([] { Save(Win(), "main-window"); });

    com3.Write("!PAIS,BAUD,4800\r\n$GPRMC,000000,V,,,,,,,010100,,,N*53\r\n");
    SaveBox("verdict-4800");
    com3.Write("!PAIS,BAUD,38400\r\n");
    SaveBox("verdict-38400");

    OnGuiLater([] { Win()->ComboBox1->lineEdit()->setText("COM4"); });
    SaveBox("warning");

    testsupport::TScopedPortMap none("");
    OnGuiLater([] {
      Form1->ComPort1->SetOpen(false);
      Form1->ComPort1->SetComNumber(0);
      try {
        Form1->ComPort1->SetOpen(true);
      } catch (...) {
      }
    });
    if (WaitUntil([] { return QApplication::activeModalWidget() != nullptr; })) {
      OnGui([] {
        QWidget* dialog = QApplication::activeModalWidget();
        Save(dialog, "select-port");
        dialog->close();
      });
    }
    OnGuiLater([] { throw std::runtime_error("An example failure, as the error box shows it."); });
    SaveBox("error");
    if (argc == 4) SaveHealthWindow(argv[2], std::atoi(argv[3]));
  });
  delete Form1;
  SetHandOver(nullptr);
  return 0;
}
