// What standard error learns when a port cannot be opened.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>

#include <string>

#include "app/OpenFailureNote.h"
#include "port/SerialException.h"
#include "tests/support/Pty.h"

TEST(OpenFailureNote, NamesThePortAndTheSystemsReason) {
  const std::string note = OpenFailureNote(4, std::make_exception_ptr(port::EBadId("/dev/x: No such file or directory")));
  EXPECT_EQ(note, "Tarnel_DozeDodur: cannot open COM4: /dev/x: No such file or directory");
}

TEST(OpenFailureNote, TellsWhichGroupMayUseTheDeviceWhenPermissionIsDenied) {
  testsupport::TPty device;
  testsupport::TScopedPortMap map(testsupport::PortMapText({{5, device.SlavePath()}}));
  struct stat info {};
  ASSERT_EQ(stat(device.SlavePath().c_str(), &info), 0);
  const group* owner = getgrgid(info.st_gid);
  ASSERT_NE(owner, nullptr);

  const std::string note =
      OpenFailureNote(5, std::make_exception_ptr(port::EPermissionDenied(device.SlavePath() + ": Permission denied")));
  EXPECT_NE(note.find("cannot open COM5: " + device.SlavePath() + ": Permission denied"), std::string::npos) << note;
  EXPECT_NE(note.find("group '" + std::string(owner->gr_name) + "'"), std::string::npos) << note;
}
