// What standard error learns when a port cannot be opened.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/OpenFailureNote.h"
#include "port/SerialException.h"
#include "tests/support/Pty.h"

// A device that does not exist gets the system's reason alone, with no hint about groups or
// permissions after it.
TEST(OpenFailureNote, NamesThePortAndTheSystemsReason) {
  const std::string note = OpenFailureNote(4, std::make_exception_ptr(port::EBadId("/dev/x: No such file or directory")));
  EXPECT_EQ(note, "Tarnel_DozeDodur: cannot open COM4: /dev/x: No such file or directory");
}

TEST(OpenFailureNote, NamesTheDevicesGroupOnlyWhereJoiningItWouldHelp) {
  struct TCase {
    const char* group;
    mode_t mode;
    bool named;
  };
  // The group is named only if its bits give both read and write: 0660 does, 0640 lacks write and
  // 0620 lacks read. The root row has the right bits and still expects the general hint.
  const TCase cases[] = {
      {"dialout", 0660, true},
      {"dialout", 0640, false},  // the group may only read
      {"dialout", 0600, false},
      {"tty", 0620, false},  // a terminal's usual mode
      {"root", 0660, false},
  };
  // A writable array, because mkdtemp replaces the six X characters in place.
  char folder[] = "/tmp/dozedodur-note-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string device = std::string(folder) + "/ttyUSB0";
  std::ofstream(device).put('\n');
  testsupport::TScopedPortMap map(testsupport::PortMapText({{5, device}}));
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " " + std::to_string(c.mode));
    const group* g = getgrnam(c.group);
    ASSERT_NE(g, nullptr);
    // An owner of -1 leaves the owner as it is. Changing the group needs root, or an owner who
    // belongs to the new group.
    ASSERT_EQ(chown(device.c_str(), static_cast<uid_t>(-1), g->gr_gid), 0);
    ASSERT_EQ(chmod(device.c_str(), c.mode), 0);
    // The exception is made by hand, so the expected note depends on the file's group and mode and
    // not on whether the user running the test could open it.
    const std::string note =
        OpenFailureNote(5, std::make_exception_ptr(port::EPermissionDenied(device + ": Permission denied")));
    const std::string hint = c.named ? " (the device belongs to group '" + std::string(c.group) +
                                           "': add your user to that group and log in again)"
                                     : std::string(" (the device's permissions do not allow this user)");
    EXPECT_EQ(note, "Tarnel_DozeDodur: cannot open COM5: " + device + ": Permission denied" + hint);
  }
  std::filesystem::remove_all(folder);
}
