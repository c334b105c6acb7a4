// The port selector as the user works it: a typed text stays as typed when
// the focus moves on, and every pick from the list is a change.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "tests/app/WindowFixture.h"

using namespace guitest;

namespace {

class Selector : public WindowTest {
protected:
  void SetUp() override { MapPorts({{3, com3.SlavePath()}, {7, com7.SlavePath()}}); }

  // Types keys into the selector as the user does, over the whole text,
  // and waits for each keystroke's reopening.
  void Type(const std::string& keys) {
    OnGui([] {
      QApplication::setActiveWindow(Win());
      Win()->ComboBox1->setFocus();
      Win()->ComboBox1->lineEdit()->selectAll();
    });
    for (const char key : keys) {
      const std::size_t before = Openings().size();
      OnGui([key] { QTest::keyClick(Win()->ComboBox1->lineEdit(), key); });
      ASSERT_TRUE(WaitUntil([&] { return Openings().size() == before + 1; }));
    }
  }

  static std::string Text() { return OnGui([] { return Win()->ComboBox1->currentText().toStdString(); }); }

  testsupport::TPty com7;
};

}  // namespace

// Qt's own combo box would turn "com3" into the entry "COM3" when its edit
// field loses the focus, and report that as a change; with a detector's
// event on the stack that froze the window for good.
TEST_F(Selector, ATypedTextStaysAsTypedWhenTheFocusMovesOn) {
  struct Row {
    const char* name;
    const char* keys;
    const char* text;  // as the completion leaves it
    std::function<void()> moveFocus;
  };
  QWidget elsewhere;  // another window of the desktop
  const Row rows[] = {
      {"Tab to Exit", "com7", "com7", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }},
      {"another window", "com7", "com7",
       [&elsewhere] {
         elsewhere.show();
         QApplication::setActiveWindow(&elsewhere);
       }},
      {"a verdict box", "c", "cOM3", [this] { com3.Write(std::string(kBaudLine) + kRmcLine); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RunScript([&] {
      StartWindow();
      Type(row.keys);
      ASSERT_EQ(Text(), row.text);
      const std::size_t openings = Openings().size();
      OnGui(row.moveFocus);
      if (std::string(row.name) == "a verdict box") {
        ExpectBox("Informationen", k4800);
        EXPECT_EQ(Text(), row.text);
        CloseTopBox();
        // The window goes on working: the next receiver is judged too.
        com3.Write(kBaudLine);
        ExpectBox("Informationen", k38400);
        CloseTopBox();
      }
      OnGui([] {});  // a queued change event would have run by now
      EXPECT_EQ(Text(), row.text);
      EXPECT_EQ(Openings().size(), openings) << "the focus moving on reopened the port";
      EXPECT_TRUE(OnGui([] { return Form1->ComPort1->Open(); }));
      EXPECT_EQ(OnGui([] { return Form1->ComPort1->ComNumber(); }), 3);
    });
    TearDown();
    OnGui([&elsewhere] { elsewhere.hide(); });
  }
}

// Picking from the list reopens the port once per pick, also when the entry
// is the one shown: after a failed opening the user tries the same port again.
TEST_F(Selector, EveryPickReopensThePortOnce) {
  RunScript([&] {
    StartWindow();
    Pick(1);
    ASSERT_TRUE(WaitUntil([&] { return Openings().size() == 2; }));
    Pick(1);
    ASSERT_TRUE(WaitUntil([&] { return Openings().size() == 3; }));
    EXPECT_EQ(Openings(), (std::vector<std::string>{"COM3", "COM7", "COM7"}));

    // COM7's adapter is gone: the pick fails, and so does the next one.
    MapPorts({{3, com3.SlavePath()}, {7, "/dev/dozedodur-test-unplugged"}});
    for (int attempt = 0; attempt < 2; ++attempt) {
      Pick(1);
      ExpectBox("Warnung", kNotAvailable);
      CloseTopBox();
    }
    // Back again: picking the same entry once more opens it.
    MapPorts({{3, com3.SlavePath()}, {7, com7.SlavePath()}});
    Pick(1);
    ASSERT_TRUE(WaitUntil([&] { return Openings().size() == 4; }));
    OnGui([] {});
    EXPECT_EQ(Openings().size(), 4u);
    EXPECT_EQ(OnGui([] { return Form1->ComPort1->ComNumber(); }), 7);
  });
}
