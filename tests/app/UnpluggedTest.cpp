// An adapter unplugged while its port is open: the user is told once, and
// the port opens again when the adapter is back and the user picks it.
#include <gtest/gtest.h>

#include "tests/app/WindowFixture.h"

using namespace guitest;

namespace {

class Unplugged : public WindowTest {
protected:
  void SetUp() override { MapPorts({{3, com3.SlavePath()}}); }
};

}  // namespace

TEST_F(Unplugged, WarnsOnceClosesThePortAndOpensItWhenBack) {
  RunScript([&] {
    StartWindow();
    // Unplugged early in a check: the check still ends by its own rule.
    AfterNextBaudLine([this] { com3.HangUp(); });
    com3.Write(kBaudLine);
    ExpectBox("Warnung", kNotAvailable);
    EXPECT_FALSE(OnGui([] { return Form1->ComPort1->Open(); }));
    ExpectBox("Informationen", k38400);
    CloseTopBox();
    CloseTopBox();
    ASSERT_TRUE(WaitUntil([] { return OpenBoxes() == 0; }));

    // Plugged in again (a new terminal at the same number): picking the
    // port from the list opens it, and the next receiver is judged.
    testsupport::TPty back;
    MapPorts({{3, back.SlavePath()}});
    Pick(0);
    ASSERT_TRUE(WaitUntil([] { return Form1->ComPort1->Open(); }));
    back.Write(std::string(kBaudLine) + kRmcLine);
    ExpectBox("Informationen", k4800);
    // Told once: no second warning came meanwhile.
    EXPECT_EQ(OpenBoxes(), 1);
  });
}
