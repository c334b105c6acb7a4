/*
 * Runs a test's script on a second thread while the calling thread turns Qt's event loop, and lets
 * the script reach widgets from there. Its requests travel through one shared hand-over, which
 * must be set before the first script runs. A timer on the calling thread watches for the script's
 * end and closes leftover modal windows before it quits the loop. Message boxes carry a property
 * once reported, so that each wait finds a new one.
 */
#include "tests/app/GuiScript.h"

#include <atomic>
#include <thread>

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace guitest {
namespace {

platform::TQtHandOver* handOver = nullptr;
const char* const kSeen = "guitestSeen";

QMessageBox* TopBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

}  // namespace

platform::TQtHandOver& HandOver() { return *handOver; }
void SetHandOver(platform::TQtHandOver* h) { handOver = h; }

void RunScript(const std::function<void()>& script) {
  std::atomic<bool> done = false;
  std::thread runner([&] {
    script();
    // Reached after a failed ASSERT too, since that only returns from the script.
    done = true;
  });
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!done) return;
    // Also runs inside the loops of boxes still open: close them one by one.
    if (QWidget* modal = QApplication::activeModalWidget()) {
      modal->close();
      return;
    }
    loop.quit();
  });
  poll.start(10);
  loop.exec();
  runner.join();
}

void OnGuiLater(std::function<void()> fn) { HandOver().Post(std::move(fn)); }

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  // The condition is tested before the clock, so it gets one try even with a deadline of zero.
  while (!OnGui(condition)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

TBox WaitForBox(std::chrono::milliseconds deadline) {
  TBox box;
  WaitUntil(
      [&] {
        QMessageBox* top = TopBox();
        // Tested and marked within one job on the user-interface thread. On a time-out, box keeps
        // found false.
        if (top == nullptr || top->property(kSeen).toBool()) return false;
        top->setProperty(kSeen, true);
        box = {true, top->windowTitle().toStdString(), top->text().toStdString(), top->icon(),
               platform::ScreenCursor()};
        return true;
      },
      deadline);
  return box;
}

void CloseTopBox() {
  OnGui([] {
    if (QMessageBox* top = TopBox()) QTest::mouseClick(top->button(QMessageBox::Ok), Qt::LeftButton);
  });
}

int OpenBoxes() {
  return OnGui([] {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QMessageBox*>(w) != nullptr && w->isVisible()) ++count;
    return count;
  });
}

}  // namespace guitest
