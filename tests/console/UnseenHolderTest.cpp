// A port held by a program of another user, refused to a user who is not
// root: the stand-ins run as root, the check as "nobody".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/OpenFailureNote.h"
#include "port/ComPort.h"
#include "tests/support/AsNobody.h"
#include "tests/support/LockDir.h"
#include "tests/support/OtherProgram.h"
#include "tests/support/Pty.h"

namespace {

constexpr std::uint16_t kPort = 7;

// 0 when opening the port as nobody fails with a reason that holds `expected`.
int RefusedAsNobodyWith(const std::string& expected) {
  return testsupport::RunAsNobody([&expected] {
    port::TComPort p(nullptr);
    p.SetComNumber(kPort);
    try {
      p.SetOpen(true);
    } catch (...) {
      const std::string reason = OpenFailureReason(kPort, std::current_exception());
      if (reason.find(expected) != std::string::npos) return 0;
      std::fprintf(stderr, "the reason given: %s\n", reason.c_str());
      return 1;
    }
    return 2;
  });
}

TEST(UnseenHolder, KnownProgramsOfAnotherUserGetTheirAdvice) {
  if (geteuid() != 0) GTEST_SKIP() << "dropping to nobody needs root";
  testsupport::TScopedLockDir locks;
  testsupport::TPty pty;
  testsupport::TScopedPortMap map(testsupport::PortMapText({{kPort, pty.SlavePath()}}));
  const std::string unseen = "held by a process this user cannot see; ";
  {
    // A getty makes its terminal root's, mode 0620.
    ASSERT_EQ(chmod(pty.SlavePath().c_str(), 0620), 0);
    const auto getty = testsupport::TOtherProgram::NamingDevice(pty.SlavePath(), "agetty");
    EXPECT_EQ(RefusedAsNobodyWith(unseen + "process " + std::to_string(getty.Pid()) +
                                  " (agetty) names " + pty.SlavePath().substr(pty.SlavePath().rfind('/') + 1) +
                                  " on its command line: a login prompt (getty) runs on the port"),
              0);
  }
  ASSERT_EQ(chown(pty.SlavePath().c_str(), 65534, 65534), 0) << "nobody's own terminal";
  testsupport::TOtherProgram modems(pty.SlavePath(), testsupport::TOtherProgram::kFlock, "ModemManager");
  EXPECT_EQ(RefusedAsNobodyWith(unseen + "ModemManager is running here and probes new serial ports: "), 0);
}

}  // namespace
