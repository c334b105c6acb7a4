// A port that another program holds, with no lock of any kind: the user gets
// the warning box, standard error names the holder, and the port opens once
// the holder has let it go and the user picks it again.
#include <gtest/gtest.h>

#include "tests/app/WindowFixture.h"
#include "tests/support/LockDir.h"
#include "tests/support/OtherProgram.h"

using namespace guitest;

namespace {

// The lock folder outlives the window, which the fixture closes last.
class HeldPort : public WindowTest {
protected:
  testsupport::TScopedLockDir locks;
};

}  // namespace

TEST_F(HeldPort, GivesTheWarningAndNamesTheHolder) {
  MapPorts({{3, com3.SlavePath()}});
  testsupport::TOtherProgram holder(com3.SlavePath());
  RunScript([&] {
    testing::internal::CaptureStderr();
    StartWindow(false);
    ExpectBox("Warnung", kNotAvailable);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot open COM3: " + com3.SlavePath() + ": held by process " +
                        std::to_string(holder.Pid()) + " (sleep)"),
              std::string::npos)
        << said;
    EXPECT_FALSE(OnGui([] { return Form1->ComPort1->Open(); }));
    CloseTopBox();
    ASSERT_TRUE(WaitUntil([] { return OpenBoxes() == 0; }));

    holder.End();
    Pick(0);
    ASSERT_TRUE(WaitUntil([] { return Form1->ComPort1->Open(); }));
    com3.Write(std::string(kBaudLine) + kRmcLine);
    ExpectBox("Informationen", k4800);
  });
}
