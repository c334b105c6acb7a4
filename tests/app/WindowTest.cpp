// The main window: start, port selection and opening, and the verdict.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/platform/Timer.h"
#include "tests/app/WindowFixture.h"

using namespace guitest;
using platform::crDefault;
using platform::crHourGlass;

class Window : public WindowTest {
protected:
  void SetUp() override { MapPorts({{3, com3.SlavePath()}}); }
};

TEST_F(Window, StartsWithTheInstructionsThenListsAndOpensTheFirstPort) {
  testsupport::TPty com7;
  MapPorts({{7, com7.SlavePath()}, {3, com3.SlavePath()}});
  RunScript([&] {
    StartWindow();
    OnGui([] {
      EXPECT_EQ(Win()->windowTitle(), "Tarnel Doze-Dodur");
      ASSERT_EQ(Win()->ComboBox1->count(), 2);
      EXPECT_EQ(Win()->ComboBox1->itemText(0), "COM3");
      EXPECT_EQ(Win()->ComboBox1->itemText(1), "COM7");
      EXPECT_EQ(Win()->ComboBox1->currentText(), "COM3");
      EXPECT_EQ(Form1->ComPort1->ComNumber(), 3);
      EXPECT_EQ(Form1->ComPort1->Baud(), 4800);
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    });
  });
}

TEST_F(Window, TabMovesBetweenTheSelectorExitAndTheHealthButtonOnly) {
  RunScript([&] {
    StartWindow();
    OnGui([] {
      QApplication::setActiveWindow(Win());
      Win()->ComboBox1->setFocus();
      QWidget* start = QApplication::focusWidget();
      ASSERT_NE(start, nullptr);
      QTest::keyClick(start, Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), Win()->BitBtn3);
      QTest::keyClick(Win()->BitBtn3, Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), Win()->HealthButton);
      QTest::keyClick(Win()->HealthButton, Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), start);
    });
  });
}

TEST_F(Window, ControlsStandWhereTheFormPutsThem) {
  RunScript([&] {
    StartWindow();
    OnGui([] {
      const std::pair<QWidget*, QRect> rows[] = {
          {Win()->GroupBox1, {16, 8, 121, 57}},  {Win()->ComboBox1, {16, 20, 89, 21}},
          {Win()->BitBtn3, {152, 40, 97, 33}},   {Win()->Panel2, {16, 160, 233, 73}},
          {Win()->Image2, {8, 16, 217, 49}},     {Win()->Panel1, {16, 88, 225, 57}},
          {Win()->HealthButton, {16, 241, 233, 25}},
      };
      for (const auto& [widget, rect] : rows) EXPECT_EQ(widget->geometry(), rect) << widget->objectName().toStdString();
      EXPECT_EQ(Win()->ComboBox1->parentWidget(), Win()->GroupBox1);
      EXPECT_EQ(Win()->Image2->parentWidget(), Win()->Panel2);
      EXPECT_EQ(Win()->GroupBox1->title(), "COM-Port (Computer)");
      EXPECT_EQ(Win()->BitBtn3->text(), "Exit");
      EXPECT_EQ(Win()->HealthButton->text(), "Receiver health…");
      EXPECT_FALSE(Win()->BitBtn3->isDefault());
      ASSERT_FALSE(Win()->Image2->pixmap().isNull());
      EXPECT_EQ(Win()->Image2->pixmap().size(), QSize(628, 138));
      EXPECT_TRUE(Win()->Image2->hasScaledContents());
    });
  });
}

// One power-up of the receiver, line by line, and what the user sees.
TEST_F(Window, Verdicts) {
  struct Row {
    const char* name;
    std::vector<const char*> lines;  // sent one after the other
    std::vector<std::string> handlers;
    const char* verdict;
  };
  const Row rows[] = {
      {"4800 receiver", {kBaudLine, kRmcLine}, {"DataPacket_BaudStringPacket", "DataPacket_GPRMCStringPacket"}, k4800},
      {"38400 receiver", {kBaudLine}, {"DataPacket_BaudStringPacket", "Timer1Timer"}, k38400},
      {"RMC line alone", {kRmcLine}, {"DataPacket_GPRMCStringPacket"}, k4800},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RunScript([&] {
      StartWindow();
      // In one go: the RMC line is handed over right after the baud line's
      // handler, however slow the machine.
      std::string bytes;
      for (const char* line : row.lines) bytes += line;
      com3.Write(bytes);
      ExpectBox("Informationen", row.verdict);
      const auto handled = Handled();
      EXPECT_EQ(HandlerNames(handled), row.handlers);
      // The hourglass from the baud line on, the normal cursor and the
      // timer stopped by the time the box opens.
      if (handled.front().handler == "DataPacket_BaudStringPacket") {
        EXPECT_EQ(handled.front().cursor, crHourGlass);
        EXPECT_TRUE(handled.front().checking);
      }
      EXPECT_FALSE(OnGui([] { return Form1->Timer1->Enabled(); }));
      CloseTopBox();
      ASSERT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
      EXPECT_EQ(OnGui([] { return platform::ScreenCursor(); }), crDefault);
      EXPECT_EQ(Handled().size(), row.handlers.size());
    });
    TearDown();
  }
}

TEST_F(Window, TwoBaudLinesGiveOneBoxTimedFromTheFirst) {
  RunScript([&] {
    StartWindow();
    com3.Write(kBaudLine);
    ASSERT_TRUE(WaitUntil([&] { return Handled().size() == 1; }));
    std::this_thread::sleep_for(300ms);
    com3.Write(kBaudLine);
    ExpectBox("Informationen", k38400);
    const auto handled = Handled();
    if (handled.size() < 2 || handled[1].handler != "DataPacket_BaudStringPacket") {
      GTEST_SKIP() << "the second baud line came after the verdict: the machine was too slow for this check";
    }
    ASSERT_EQ(HandlerNames(handled), (std::vector<std::string>{"DataPacket_BaudStringPacket", "DataPacket_BaudStringPacket",
                                                        "Timer1Timer"}));
    EXPECT_TRUE(handled[1].checking);
    EXPECT_GE(handled[2].at - handled[0].at, 500ms);
    std::cout << "[ measured ] verdict " << std::chrono::duration_cast<std::chrono::milliseconds>(handled[2].at - handled[0].at).count()
              << " ms after the first baud line, "
              << std::chrono::duration_cast<std::chrono::milliseconds>(handled[2].at - handled[1].at).count()
              << " ms after the second\n";
    CloseTopBox();
    EXPECT_FALSE(OnGui([] { return Form1->Timer1->Enabled(); }));
  });
}

TEST_F(Window, AnRmcLineAfterTheTimerOpensA4800BoxOverThe38400Box) {
  RunScript([&] {
    StartWindow();
    com3.Write(kBaudLine);
    ExpectBox("Informationen", k38400);
    com3.Write(kRmcLine);
    ExpectBox("Informationen", k4800);
    EXPECT_EQ(OpenBoxes(), 2);
    CloseTopBox();
    ASSERT_TRUE(WaitUntil([] { return OpenBoxes() == 1; }));
    CloseTopBox();
  });
}

TEST_F(Window, ABaudLineWhileThe38400BoxIsOpenStartsTheNextCheck) {
  RunScript([&] {
    StartWindow();
    com3.Write(kBaudLine);
    ExpectBox("Informationen", k38400);
    // The box is closed early in the next check: the normal cursor comes
    // back though the check goes on, and its own box still follows.
    AfterNextBaudLine([] { CloseTopBox(); });
    com3.Write(kBaudLine);
    ExpectBox("Informationen", k38400);
    const auto handled = Handled();
    ASSERT_EQ(HandlerNames(handled), (std::vector<std::string>{"DataPacket_BaudStringPacket", "Timer1Timer",
                                                        "DataPacket_BaudStringPacket", "Timer1Timer"}));
    EXPECT_EQ(handled[2].cursor, crHourGlass);
    EXPECT_EQ(handled[3].cursor, crDefault);
    EXPECT_TRUE(handled[3].checking);
    EXPECT_EQ(OpenBoxes(), 1);
  });
}

TEST_F(Window, AChangeOfPortDuringACheckKeepsTheCheck) {
  RunScript([&] {
    StartWindow();
    // The port changes early in the check; COM4 does not exist.
    AfterNextBaudLine([] { Win()->ComboBox1->lineEdit()->setText("COM4"); });
    com3.Write(kBaudLine);
    ExpectBox("Warnung", kNotAvailable);
    // The timer still fires: its box opens over the warning box.
    ExpectBox("Informationen", k38400);
    EXPECT_EQ(OpenBoxes(), 2);
    // The port keeps the number that failed.
    EXPECT_EQ(OnGui([] { return Form1->ComPort1->ComNumber(); }), 4);
  });
}

TEST_F(Window, APortThatCannotBeOpenedGivesTheOneWarningBox) {
  testsupport::TPty com7;
  MapPorts({{3, com3.SlavePath()}, {7, com7.SlavePath()}});
  RunScript([&] {
    StartWindow();
    com7.HangUp();  // unplugged after the start: still listed
    // Picking the entry from the list, as with the arrow key.
    testing::internal::CaptureStderr();
    OnGuiLater([] { QTest::keyClick(Win()->ComboBox1, Qt::Key_Down); });
    ExpectBox("Warnung", kNotAvailable);
    // The reason, kept out of the box, is on standard error.
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot open COM7: "), std::string::npos) << said;
    OnGui([] {
      EXPECT_EQ(Win()->ComboBox1->currentText(), "COM7");
      EXPECT_EQ(Form1->ComPort1->ComNumber(), 7);
      EXPECT_FALSE(Form1->ComPort1->Open());
      EXPECT_EQ(Win()->ComboBox1->count(), 2);
    });
    CloseTopBox();
    // Back to COM3 from the list: it opens.
    OnGuiLater([] { QTest::keyClick(Win()->ComboBox1, Qt::Key_Up); });
    ASSERT_TRUE(WaitUntil([] { return Form1->ComPort1->Open(); }));
    EXPECT_EQ(OnGui([] { return Form1->ComPort1->ComNumber(); }), 3);
  });
}

// Texts typed into the selector: only an exact display name of 1 to 50
// chooses a port; anything else reopens the port chosen before.
TEST_F(Window, TypedSelectorTexts) {
  testsupport::TPty com9;
  struct Row {
    const char* text;
    std::uint16_t number;
  };
  const Row rows[] = {{"com3", 3}, {" COM3", 3}, {"COM03", 3}, {"COM51", 3}, {"COM9", 9}, {"COM3", 3}};
  RunScript([&] {
    StartWindow();
    // COM9 is connected after the start: not listed, but it can be typed.
    MapPorts({{3, com3.SlavePath()}, {9, com9.SlavePath()}});
    for (const Row& row : rows) {
      SCOPED_TRACE(row.text);
      const std::size_t before = Openings().size();
      TypeIntoSelector(row.text);
      ASSERT_TRUE(WaitUntil([&] { return Openings().size() > before; }));
      EXPECT_EQ(Openings().back(), row.text);
      EXPECT_EQ(OnGui([] { return Form1->ComPort1->ComNumber(); }), row.number);
    }
    EXPECT_EQ(OnGui([] { return Win()->ComboBox1->count(); }), 1);
  });
}

// Enter leaves a typed text as it stands: no entry is chosen by it.
TEST_F(Window, EnterInTheSelectorChangesNothing) {
  RunScript([&] {
    StartWindow();
    TypeIntoSelector("com3");
    ASSERT_TRUE(WaitUntil([&] { return Openings().size() == 2; }));
    OnGui([] {
      QApplication::setActiveWindow(Win());
      Win()->ComboBox1->setFocus();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QTest::keyClick(Win()->ComboBox1->lineEdit(), Qt::Key_Enter);
    });
    OnGui([] {});  // a queued change event would have run by now
    EXPECT_EQ(OnGui([] { return Win()->ComboBox1->currentText().toStdString(); }), "com3");
    EXPECT_EQ(Openings().size(), 2u);
    // In the open list, Enter still picks the entry.
    OnGui([] {
      Win()->ComboBox1->showPopup();
      QTest::keyClick(Win()->ComboBox1->view(), Qt::Key_Return);
    });
    ASSERT_TRUE(WaitUntil([&] { return Openings().size() == 3; }));
    EXPECT_EQ(Openings().back(), "COM3");
  });
}

// Typing with auto-completion: each keystroke raises one change event, with
// the text completed from the first entry it begins (letter case ignored).
TEST_F(Window, TypingIsCompletedFromTheEntries) {
  testsupport::TPty com7;
  MapPorts({{3, com3.SlavePath()}, {7, com7.SlavePath()}});
  struct Row {
    const char* keys;
    std::vector<std::string> openings;  // the text at each reopening
    std::uint16_t number;
  };
  const Row rows[] = {
      // Completed, but from lower case: no display name, COM3 stays.
      {"c", {"cOM3"}, 3},
      {"COM7", {"COM3", "COM3", "COM3", "COM7"}, 7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys);
    RunScript([&] {
      StartWindow();
      OnGui([] {
        QApplication::setActiveWindow(Win());
        Win()->ComboBox1->setFocus();
        Win()->ComboBox1->lineEdit()->selectAll();
      });
      for (std::size_t i = 0; row.keys[i] != 0; ++i) {
        OnGui([&] { QTest::keyClick(Win()->ComboBox1->lineEdit(), row.keys[i]); });
        ASSERT_TRUE(WaitUntil([&] { return Openings().size() == i + 2; }));
      }
      auto openings = Openings();
      openings.erase(openings.begin());  // the first opening, at the start
      EXPECT_EQ(openings, row.openings);
      EXPECT_EQ(OnGui([] { return Form1->ComPort1->ComNumber(); }), row.number);
    });
    TearDown();
  }
}

TEST(WindowWithoutPorts, AsksForAPortAndWarnsWhateverTheAnswer) {
  testsupport::TScopedPortMap none("");
  for (const char* button : {"OkBtn", "AbortBtn"}) {
    SCOPED_TRACE(button);
    RunScript([&] {
      OnGuiLater([] { new TForm1; });
      ASSERT_TRUE(WaitForBox().found);
      CloseTopBox();
      ASSERT_TRUE(WaitUntil([] {
        QWidget* modal = QApplication::activeModalWidget();
        return modal != nullptr && modal->windowTitle() == "Select Port";
      }));
      OnGui([&] {
        QTest::mouseClick(QApplication::activeModalWidget()->findChild<QPushButton*>(button), Qt::LeftButton);
      });
      const TBox warning = WaitForBox();
      EXPECT_EQ(warning.title, "Warnung");
      EXPECT_EQ(warning.text, kNotAvailable);
      CloseTopBox();
      OnGui([] {
        EXPECT_EQ(Win()->ComboBox1->count(), 0);
        EXPECT_EQ(Win()->ComboBox1->currentText(), "COM1");
        EXPECT_EQ(Form1->ComPort1->ComNumber(), 0);
      });
      // A port connected meanwhile, typed by its name, opens.
      testsupport::TPty com2;
      testsupport::TScopedPortMap later(testsupport::PortMapText({{2, com2.SlavePath()}}));
      OnGuiLater([] { Win()->ComboBox1->lineEdit()->setText("COM2"); });
      ASSERT_TRUE(WaitUntil([] { return Form1->ComPort1->Open(); }));
      EXPECT_EQ(OnGui([] { return Form1->ComPort1->ComNumber(); }), 2);
      OnGui([] { delete Form1; });
    });
  }
}

// Exit by the mouse, or by the keyboard while it has the focus.
TEST_F(Window, ExitClosesTheWindow) {
  struct Row {
    const char* name;
    void (*press)();
  };
  const Row rows[] = {
      {"click", [] { QTest::mouseClick(Win()->BitBtn3, Qt::LeftButton); }},
      {"Space", [] { QTest::keyClick(Win()->BitBtn3, Qt::Key_Space); }},
      {"Enter", [] { QTest::keyClick(Win()->BitBtn3, Qt::Key_Return); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RunScript([&] {
      StartWindow();
      OnGui([&] {
        QApplication::setActiveWindow(Win());
        Win()->BitBtn3->setFocus();
        row.press();
      });
      EXPECT_FALSE(OnGui([] { return Win()->isVisible(); }));
    });
    TearDown();
  }
}

// The window goes in order: its controls first, then its components, the
// newest first, so that both detectors are gone when the port closes.
TEST_F(Window, ClosingDestroysTheControlsThenTheComponentsNewestFirst) {
  std::vector<std::string> created;
  bool controlsGoneAtClose = false;
  std::size_t componentsLeftAtClose = 99;
  RunScript([&] {
    StartWindow();
    OnGui([&] {
      port::TComponent* owner = Form1->ComPort1->Owner();
      for (const port::TComponent* c : owner->Components()) created.push_back(c->Name());
      Form1->ComPort1->OnPortClose = [&, owner](port::TComponent*) {
        controlsGoneAtClose = !std::ranges::any_of(QApplication::allWidgets(), [](QWidget* w) { return qobject_cast<QComboBox*>(w) != nullptr; });
        componentsLeftAtClose = owner->Components().size();
      };
    });
  });
  delete Form1;
  EXPECT_EQ(created, (std::vector<std::string>{"ComPort1", "DataPacket_Baud", "Timer1", "DataPacket_GPRMC"}));
  EXPECT_TRUE(controlsGoneAtClose);
  EXPECT_EQ(componentsLeftAtClose, 0u);
}

// A receiver switched off in the middle of a line and left off longer than
// the detector's time-out: the detector comes back for the next power-up.
TEST_F(Window, ADetectorThatTimedOutWatchesAgain) {
  struct Row {
    const char* name;
    const char* openLine;
    packet::TDataPacket* TForm1::*detector;
    std::vector<const char*> powerUp;
    const char* verdict;
  };
  const Row rows[] = {
      {"RMC detector", "$GPRMC,000000,V,0000", &TForm1::DataPacket_GPRMC, {kBaudLine, kRmcLine}, k4800},
      {"baud detector", "!PAIS,BAUD,48", &TForm1::DataPacket_Baud, {kBaudLine}, k38400},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RunScript([&] {
      StartWindow();
      com3.Write(row.openLine);
      ASSERT_TRUE(WaitUntil([&] { return (Form1->*row.detector)->State() == packet::dsCollecting; }));
      clock.Advance(2184 * port::kTickMs + 1000);
      ASSERT_TRUE(WaitUntil([&] { return (Form1->*row.detector)->State() == packet::dsWaiting; }));
      EXPECT_TRUE(OnGui([&] { return (Form1->*row.detector)->Enabled(); }));
      for (const char* line : row.powerUp) com3.Write(line);
      ExpectBox("Informationen", row.verdict);
      EXPECT_EQ(HandlerNames(Handled()).front(), "DataPacket_BaudStringPacket");
    });
    TearDown();
  }
}
