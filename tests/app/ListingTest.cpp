// Listing the ports opens none of them: at start-up only the port being
// opened is opened, and while "Select Port" shows nothing is. Counted from
// outside the window, by a watch for openings on each terminal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "app/qt/ComSelectForm.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/OtherProgram.h"

using namespace guitest;

namespace {

platform::TComSelectForm* SelectPort() {
  return qobject_cast<platform::TComSelectForm*>(QApplication::activeModalWidget());
}

QStringList Entries(const QComboBox* box) {
  QStringList entries;
  for (int i = 0; i < box->count(); ++i) entries << box->itemText(i);
  return entries;
}

// COM3 free, COM5 held by another program, COM7 free, COM9 without a device.
class Listing : public WindowTest {
protected:
  testsupport::TPty com5, com7;
  testsupport::TOtherProgram holder{com5.SlavePath()};
  const int heldOpenings = com5.Openings();

  void MapAll() {
    MapPorts({{3, com3.SlavePath()}, {5, com5.SlavePath()}, {7, com7.SlavePath()}, {9, "/dev/dozedodur-no-such-device"}});
  }
  void ExpectOpenings(int onCom3, int onCom7) {
    EXPECT_EQ(com3.Openings(), onCom3);
    EXPECT_EQ(com5.Openings(), heldOpenings);
    EXPECT_EQ(com7.Openings(), onCom7);
  }
};

}  // namespace

TEST_F(Listing, StartUpOpensOnlyThePortItOpens) {
  MapAll();
  RunScript([&] {
    StartWindow();
    OnGui([] { EXPECT_EQ(Entries(Win()->ComboBox1), QStringList({"COM3", "COM5", "COM7"})); });
    EXPECT_GE(com3.Openings(), 1);
    ExpectOpenings(com3.Openings(), 0);
  });
}

TEST_F(Listing, SelectPortOpensNothingWhileItShows) {
  // No port at start: the number stays 0, so each change that names no port
  // asks with "Select Port".
  MapPorts({});
  RunScript([&] {
    StartWindow(false);
    ASSERT_TRUE(WaitUntil([] { return SelectPort() != nullptr; }));
    OnGui([] { SelectPort()->reject(); });
    ExpectBox("Warnung", kNotAvailable);
    CloseTopBox();

    MapAll();
    TypeIntoSelector("x");
    ASSERT_TRUE(WaitUntil([] { return SelectPort() != nullptr; }));
    OnGui([] { EXPECT_EQ(Entries(SelectPort()->PortsComboBox), QStringList({"COM3", "COM5", "COM7"})); });
    ExpectOpenings(0, 0);

    OnGui([] {
      SelectPort()->PortsComboBox->setCurrentIndex(2);
      QTest::mouseClick(SelectPort()->OkBtn, Qt::LeftButton);
    });
    ASSERT_TRUE(WaitUntil([] { return Form1->ComPort1->Open(); }));
    EXPECT_EQ(OnGui([] { return Form1->ComPort1->ComNumber(); }), 7);
    EXPECT_GE(com7.Openings(), 1);
    ExpectOpenings(0, com7.Openings());
  });
}
