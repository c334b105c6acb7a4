/*
 * Runs the main window for a test script and records what its handlers do. Ports are mapped first;
 * the start then checks the instruction box and, while it is still open, hooks recorders into the
 * port, packet and timer events. The records are written on the user-interface thread and fetched
 * from it as copies, so a script can wait for them to grow. Steps that may end in a modal box are
 * queued without waiting, and the script looks for the box afterwards.
 */
#include "tests/app/WindowFixture.h"

#include <utility>

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <QLineEdit>

#include "app/platform/Timer.h"

namespace guitest {

void WindowTest::MapPorts(const std::vector<std::pair<std::uint16_t, std::string>>& ports) {
  // The old map has to go before the new one is built: the assignment alone would construct the
  // new one first and destroy the old one after it.
  map_.reset();
  map_ = std::make_unique<testsupport::TScopedPortMap>(testsupport::PortMapText(ports));
}

void WindowTest::StartWindow(bool expectOpen) {
  OnGuiLater([] { new TForm1; });
  const TBox box = WaitForBox();
  ASSERT_TRUE(box.found);
  EXPECT_EQ(box.title, "Informationen");
  EXPECT_EQ(box.text, kInstructions);
  EXPECT_EQ(box.icon, QMessageBox::Information);
  // The window is up, and its port still closed, while the box is open.
  EXPECT_TRUE(OnGui([] { return Form1 != nullptr && Win()->isVisible() && !Form1->ComPort1->Open(); }));
  // Done before the box is closed, while the port is still closed, so the first opening is
  // recorded too: after a successful start Openings() has one entry, and a first pick makes it
  // two.
  OnGui([this] {
    handled_.clear();
    openings_.clear();
    Form1->ComPort1->SetClock(clock);
    WatchHandlers();
  });
  CloseTopBox();
  if (expectOpen) {
    ASSERT_TRUE(WaitUntil([] { return Form1->ComPort1->Open(); }));
  }
}

void WindowTest::WatchHandlers() {
  Form1->ComPort1->OnPortOpen = [this](port::TComponent*) {
    openings_.push_back(Win()->ComboBox1->currentText().toStdString());
  };
  auto record = [this](const char* name, SteadyTime at) {
    handled_.push_back({name, at, platform::ScreenCursor(), Form1->Timer1->Enabled()});
  };
  // The time a handler began, the state it left.
  auto baud = Form1->DataPacket_Baud->OnStringPacket;
  Form1->DataPacket_Baud->OnStringPacket = [this, baud, record](port::TComponent* s, const std::string& d) {
    const SteadyTime at = std::chrono::steady_clock::now();
    baud(s, d);
    record("DataPacket_BaudStringPacket", at);
    // Emptied before it is called, so the act runs once, even if it leads to another baud line
    // being handled before it returns.
    if (afterBaudLine_) std::exchange(afterBaudLine_, nullptr)();
  };
  // The verdict handlers show their box: record on entry.
  auto rmc = Form1->DataPacket_GPRMC->OnStringPacket;
  Form1->DataPacket_GPRMC->OnStringPacket = [rmc, record](port::TComponent* s, const std::string& d) {
    record("DataPacket_GPRMCStringPacket", std::chrono::steady_clock::now());
    rmc(s, d);
  };
  auto timer = Form1->Timer1->OnTimer;
  Form1->Timer1->OnTimer = [timer, record](port::TComponent* s) {
    record("Timer1Timer", std::chrono::steady_clock::now());
    timer(s);
  };
}

void WindowTest::TypeIntoSelector(const std::string& text) {
  OnGuiLater([text] { Win()->ComboBox1->lineEdit()->setText(QString::fromStdString(text)); });
}

void WindowTest::Pick(int index) {
  OnGuiLater([index] {
    Win()->ComboBox1->showPopup();
    QAbstractItemView* list = Win()->ComboBox1->view();
    // Only moves the highlight in the list; the Return key that follows makes the choice.
    list->setCurrentIndex(list->model()->index(index, 0));
    QTest::keyClick(list, Qt::Key_Return);
  });
}

std::vector<THandled> WindowTest::Handled() {
  return OnGui([this] { return handled_; });
}

std::vector<std::string> WindowTest::Openings() {
  return OnGui([this] { return openings_; });
}

// Leaves the box open for the caller to close. A failed assertion ends only this method, and the
// calling script goes on.
void WindowTest::ExpectBox(const char* caption, const std::string& text) {
  const TBox box = WaitForBox();
  ASSERT_TRUE(box.found) << "no box \"" << text << "\"";
  EXPECT_EQ(box.title, caption);
  EXPECT_EQ(box.text, text);
  EXPECT_EQ(box.cursor, platform::crDefault);
}

void WindowTest::AfterNextBaudLine(std::function<void()> act) {
  OnGui([this, &act] { afterBaudLine_ = std::move(act); });
}

void WindowTest::TearDown() {
  // Some tests call this after each row or delete the window themselves, and the framework calls
  // it once more at the end, so Form1 has to be null once the window is gone.
  delete Form1;
  platform::SetScreenCursor(platform::crDefault);
}

std::vector<std::string> HandlerNames(const std::vector<THandled>& handled) {
  std::vector<std::string> names;
  for (const THandled& h : handled) names.push_back(h.handler);
  return names;
}

}  // namespace guitest
