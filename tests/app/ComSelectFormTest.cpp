// The "Select Port" dialog: the ports that exist, and what each way of
// closing it answers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/qt/ComSelectForm.h"
#include "tests/app/GuiScript.h"
#include "tests/support/Pty.h"

using namespace guitest;

namespace {

// Null both when no modal window is open and when the active one is of another kind, so callers
// can poll with it.
platform::TComSelectForm* OpenForm() {
  return qobject_cast<platform::TComSelectForm*>(QApplication::activeModalWidget());
}

// Shows the prompt, lets act() close it on the user-interface thread, and
// returns the prompt's answer.
int Prompt(const std::function<void(platform::TComSelectForm*)>& act) {
  // Means no answer yet: the answers tested here are -1, 0 and port numbers, so -2 can't be
  // mistaken for one.
  std::atomic<int> answer = -2;
  RunScript([&] {
    // Posted without waiting, because the prompt blocks until it is closed and a synchronous call
    // would keep the script from ever reaching act().
    OnGuiLater([&] { answer = platform::PromptForPort(); });
    EXPECT_TRUE(WaitUntil([] { return OpenForm() != nullptr; }));
    OnGui([&] {
      if (platform::TComSelectForm* form = OpenForm()) act(form);
    });
    // Catches an act() that left the dialog open: RunScript would close it afterwards and the
    // prompt would still answer.
    EXPECT_TRUE(WaitUntil([&] { return answer != -2; }));
  });
  return answer;
}

}  // namespace

class ComSelectForm : public ::testing::Test {
protected:
  testsupport::TPty com3, com7;
  // Built from the terminals' paths, so it must be declared after them. COM7 is given before COM3
  // so that the expected ascending list differs from the order given.
  testsupport::TScopedPortMap map{testsupport::PortMapText({{7, com7.SlavePath()}, {3, com3.SlavePath()}})};
};

TEST_F(ComSelectForm, ListsTheExistingPortsInOrderWithTheFirstSelected) {
  Prompt([](platform::TComSelectForm* form) {
    EXPECT_EQ(form->windowTitle(), "Select Port");
    QStringList texts;
    for (QLabel* label : form->findChildren<QLabel*>()) texts << label->text();
    EXPECT_EQ(texts.join('\n'), "The configured serial port is not valid.\nPlease choose another port.");
    ASSERT_EQ(form->PortsComboBox->count(), 2);
    EXPECT_EQ(form->PortsComboBox->itemText(0), "COM3");
    EXPECT_EQ(form->PortsComboBox->itemText(1), "COM7");
    EXPECT_EQ(form->PortsComboBox->currentIndex(), 0);
    EXPECT_FALSE(form->PortsComboBox->isEditable());
    EXPECT_TRUE(form->OkBtn->isDefault());
    EXPECT_EQ(form->AbortBtn->text(), "Cancel");
    form->reject();
  });
}

TEST_F(ComSelectForm, AnswersTheChosenNumberOrCancel) {
  EXPECT_EQ(Prompt([](auto* form) { QTest::mouseClick(form->OkBtn, Qt::LeftButton); }), 3);
  // Index 1 is COM7, so the answer 7 shows that the port's number comes back and not its place in
  // the list.
  EXPECT_EQ(Prompt([](auto* form) {
              form->PortsComboBox->setCurrentIndex(1);
              QTest::keyClick(form, Qt::Key_Return);
            }),
            7);
  EXPECT_EQ(Prompt([](auto* form) { QTest::mouseClick(form->AbortBtn, Qt::LeftButton); }), -1);
  EXPECT_EQ(Prompt([](auto* form) { QTest::keyClick(form, Qt::Key_Escape); }), -1);
  EXPECT_EQ(Prompt([](auto* form) { form->close(); }), -1);
}

// Zero stays distinct from cancel's -1, so a caller can tell the two apart.
TEST(ComSelectFormWithoutPorts, OkOnTheEmptyListAnswersZero) {
  testsupport::TScopedPortMap none("");
  EXPECT_EQ(Prompt([](auto* form) {
              EXPECT_EQ(form->PortsComboBox->count(), 0);
              QTest::mouseClick(form->OkBtn, Qt::LeftButton);
            }),
            0);
}
