// Port numbers, their names and the map from COM numbers to devices.
#include "port/posix/PortMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "port/ComPort.h"
#include "tests/support/Pty.h"

namespace port {
namespace {

// Covers the way from a COM number to a device path: the display name, the built-in table, the
// parser for the variable's text, and the lookup that picks between table and variable. The parser
// is tested on its own with a string stream for its complaints, and the lookup through scoped
// settings of the variable, which show that a change takes effect at the next call.
TEST(PortNames, DisplayNameIsComAndTheDecimalNumber) {
  EXPECT_EQ(PortDisplayName(1), "COM1");
  EXPECT_EQ(PortDisplayName(12), "COM12");
  EXPECT_EQ(PortDisplayName(65535), "COM65535");
}

TEST(PortMap, DefaultTableIsFixed) {
  const TPortMap& map = DefaultPortMap();
  // The samples sit at the ends of the numbered runs: COM6 to COM21 are 16 USB devices and COM22
  // to COM37 are 16 ACM devices. With the four ttyS entries and one ttyAMA0 that makes 4 + 1 + 16
  // + 16 = 37, the size checked below.
  const std::pair<std::uint16_t, const char*> expected[] = {
      {1, "/dev/ttyS0"},    {4, "/dev/ttyS3"},    {5, "/dev/ttyAMA0"}, {6, "/dev/ttyUSB0"},
      {21, "/dev/ttyUSB15"}, {22, "/dev/ttyACM0"}, {37, "/dev/ttyACM15"}};
  for (const auto& [number, path] : expected) {
    ASSERT_TRUE(map.count(number)) << number;
    EXPECT_EQ(map.at(number), path) << number;
  }
  EXPECT_EQ(map.size(), 37u);
  EXPECT_EQ(map.count(38), 0u);
}

TEST(PortMap, ParsesEntriesAndReportsMalformedOnes) {
  struct TCase {
    const char* text;
    TPortMap expected;
    int complaints;
  };
  const TCase cases[] = {
      {"COM1=/dev/pts/3", {{1, "/dev/pts/3"}}, 0},
      {" COM7 = /dev/serial/by-id/usb-x , com12=/dev/rfcomm0,", {{7, "/dev/serial/by-id/usb-x"}, {12, "/dev/rfcomm0"}}, 0},
      {"", {}, 0},
      {"COM3", {}, 1},                                  // no '='
      {"COM0=/dev/a,COM51=/dev/b,COM=/dev/c", {}, 3},   // numbers outside 1-50
      {"PORT2=/dev/a,COM2x=/dev/b", {}, 2},             // not a COM name
      {"COM4=", {}, 1},                                 // empty path
      {"COM5=/dev/a,COM5=/dev/b", {{5, "/dev/a"}}, 1},  // repeated number: the first stays
      {"COM50=/dev/z,junk,COM2=/dev/y", {{2, "/dev/y"}, {50, "/dev/z"}}, 1},
  };
  for (const TCase& c : cases) {
    std::ostringstream errors;
    EXPECT_EQ(ParsePortMap(c.text, errors), c.expected) << c.text;
    const std::string text = errors.str();
    // Each complaint takes one line, so newlines count them. In the last case "junk" costs one
    // complaint while the entries on both sides of it are kept.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), c.complaints) << c.text << "\n" << text;
    EXPECT_EQ(c.complaints > 0, text.find("DOZEDODUR_PORTS") != std::string::npos) << text;
  }
}

TEST(PortMap, VariableReplacesTheWholeTableAndIsFollowedWhenItChanges) {
  {
    testsupport::TScopedPortMap map("COM2=/dev/pts/9");
    EXPECT_EQ(PortDeviceName(2), "/dev/pts/9");
    EXPECT_EQ(PortDeviceName(1), "") << "the default table no longer applies";
    EXPECT_EQ(PortDeviceName(0), "");
  }
  // A different text for the same variable: a table remembered from the first block would still
  // answer /dev/pts/9 for COM2.
  testsupport::TScopedPortMap other("COM2=/dev/pts/10,COM3=/dev/pts/11");
  EXPECT_EQ(PortDeviceName(2), "/dev/pts/10");
  EXPECT_EQ(PortDeviceName(3), "/dev/pts/11");
}

TEST(PortMap, MalformedEntriesAreReportedOnceOnStandardError) {
  testsupport::TScopedPortMap map("COM1=/dev/pts/1,COM99=/dev/x");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PortDeviceName(1), "/dev/pts/1");
  EXPECT_EQ(PortDeviceName(2), "");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("COM99=/dev/x"), std::string::npos) << err;
  // Equal first and last positions mean a single occurrence, although two lookups were made.
  EXPECT_EQ(err.find("COM99"), err.rfind("COM99")) << "reported once: " << err;
}

}  // namespace
}  // namespace port
