// Opening and closing a port on a pseudo-terminal, the same on every system.
#include "tests/port/PtyPortFixture.h"

namespace port {
namespace {

TEST_F(PtyPortTest, OpensClosesAndReopens) {
  for (int round = 0; round < 3; ++round) {
    port->SetOpen(true);
    ASSERT_TRUE(port->Open());
    ASSERT_NE(port->Dispatcher(), nullptr);
    EXPECT_TRUE(port->Dispatcher()->HasThread());
    EXPECT_FALSE(port->Dispatcher()->InDispatcherThread());
    port->SetOpen(false);
    EXPECT_FALSE(port->Open());
    EXPECT_EQ(port->Dispatcher(), nullptr);
  }
  EXPECT_EQ(pty.ReadSent(), "") << "the port never transmits";
}

}  // namespace
}  // namespace port
