// The message boxes: caption and icon per kind, the raw text, one "OK" that
// closes the box by click, Enter or Esc, and the cursor rule.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "app/platform/MessageBox.h"
#include "tests/app/GuiScript.h"

using namespace guitest;
using platform::crDefault;
using platform::crHourGlass;

// The box call is expected to hold the user-interface thread until the box is closed, so it is
// queued with OnGuiLater and the script stays free to inspect and close the box. The wait at the
// end of a row matters too: without it the next row's WaitForBox could still find the old box.
TEST(MessageBox, KindGivesCaptionAndIconAndKeepsTheTextAsGiven) {
  struct Row {
    platform::TMessageKind kind;
    std::string caption;
    QMessageBox::Icon icon;
  };
  const Row rows[] = {{platform::mkInformation, "Informationen", QMessageBox::Information},
                      {platform::mkWarning, "Warnung", QMessageBox::Warning}};
  // Mixes a tab, CR LF pairs and a bare LF, so a box that normalised line ends or trimmed blanks
  // would fail the exact comparison below.
  const std::string text = "1.\tfirst\r\nsecond\r\n\nlast";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.caption);
    RunScript([&] {
      OnGuiLater([&] { platform::ShowMessageBox(row.kind, text); });
      const TBox box = WaitForBox();
      ASSERT_TRUE(box.found);
      EXPECT_EQ(box.title, row.caption);
      EXPECT_EQ(box.icon, row.icon);
      EXPECT_EQ(box.text, text);
      OnGui([] {
        auto* top = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        EXPECT_EQ(top->buttons().size(), 1);
        EXPECT_EQ(top->defaultButton(), top->button(QMessageBox::Ok));
        EXPECT_EQ(top->escapeButton(), top->button(QMessageBox::Ok));
        EXPECT_EQ(top->button(QMessageBox::Ok)->text(), "OK");
      });
      CloseTopBox();
      EXPECT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    });
  }
}

TEST(MessageBox, EnterAndEscCloseIt) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    SCOPED_TRACE(key);
    RunScript([&] {
      OnGuiLater([] { platform::ShowMessageBox(platform::mkInformation, "x"); });
      ASSERT_TRUE(WaitForBox().found);
      // The key goes to the box itself, not to its button, so Enter has to work through the
      // default button and Esc through the escape button.
      OnGui([&] { QTest::keyClick(QApplication::activeModalWidget(), key); });
      EXPECT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    });
  }
}

// Open with the cursor found, optionally set it while the box is open, and
// see what the box leaves behind.
TEST(MessageBox, PutsBackTheCursorItFoundUnlessItWasSetMeanwhile) {
  struct Row {
    platform::TCursor found;
    bool setWhileOpen;
    platform::TCursor setTo;
    platform::TCursor after;
  };
  // Only the first row ends with the hourglass: it was found and nobody set a cursor meanwhile.
  // The last row shows that setting counts even when the value stays the same: hourglass found,
  // hourglass set, default left.
  const Row rows[] = {
      {crHourGlass, false, crDefault, crHourGlass},
      {crDefault, false, crDefault, crDefault},
      {crDefault, true, crHourGlass, crDefault},
      {crHourGlass, true, crDefault, crDefault},
      {crHourGlass, true, crHourGlass, crDefault},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.found << " set " << row.setWhileOpen << " to " << row.setTo);
    RunScript([&] {
      OnGui([&] { platform::SetScreenCursor(row.found); });
      // Shared between the script and the queued call, so the flag still exists if a failed
      // assertion ends the script before ShowMessageBox returns.
      auto returned = std::make_shared<std::atomic<bool>>(false);
      OnGuiLater([returned] {
        platform::ShowMessageBox(platform::mkInformation, "x");
        *returned = true;
      });
      const TBox box = WaitForBox();
      ASSERT_TRUE(box.found);
      EXPECT_EQ(box.cursor, crDefault);
      if (row.setWhileOpen) OnGui([&] { platform::SetScreenCursor(row.setTo); });
      CloseTopBox();
      // The box is gone from the screen a moment before the call returns.
      ASSERT_TRUE(WaitUntil([returned] { return returned->load(); }));
      EXPECT_EQ(OnGui([] { return platform::ScreenCursor(); }), row.after);
      // The default cursor has to mean no override cursor at all in Qt, not an override that
      // merely looks like an arrow.
      EXPECT_EQ(OnGui([] { return QGuiApplication::overrideCursor() != nullptr; }), row.after == crHourGlass);
      // The cursor is application-wide, so a row that ends with the hourglass would otherwise pass
      // it on to the next test.
      OnGui([] { platform::SetScreenCursor(crDefault); });
    });
  }
}
