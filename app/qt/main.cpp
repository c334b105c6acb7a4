// Program start: the application object, our platform layer, the main
// window (or, with --health, the receiver health window alone), the event
// loop, and an orderly end.
#include <QApplication>

#include "app/qt/HealthWindow.h"
#include "app/qt/PlatformWiring.h"
#include "app/Unit1.h"
#include "app/qt/QuitSignals.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  TPlatformWiring wiring;

  // SIGTERM, SIGINT and SIGHUP close the window as the user does; exit()
  // also ends the loops of boxes open at that moment.
  bool signalled = false;
  platform::TQuitSignals quitSignals([&signalled] {
    signalled = true;
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
  });

  // What the desktop menu's "Doze-Dodur receiver health" runs: every port
  // searched, the program ends as the window closes.
  if (QApplication::arguments().contains("--health"))
    platform::OpenHealthWindow(std::nullopt, {});
  else
    new TForm1;  // sets Form1
  if (!signalled) QApplication::exec();
  // The port is released with the window's components.
  delete Form1;
  return 0;
}
