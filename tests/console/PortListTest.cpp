// The port list of --list: a Raspberry Pi 5's debug connector is told apart
// from the UART on its header, whatever path leads to it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/console/CheckPort.h"

namespace {

namespace fs = std::filesystem;

TEST(PortList, ThePi5DebugConnectorIsNamedSo) {
  const fs::path folder = fs::temp_directory_path() / ("dozedodur-ports-" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "ttyAMA10").put('\n');
  std::ofstream(folder / "ttyAMA0").put('\n');
  fs::create_symlink(folder / "ttyAMA10", folder / "serial0");
  fs::create_symlink(folder / "ttyAMA0", folder / "serial1");
  const std::string debug = "the Raspberry Pi 5's debug connector, not the UART on header pins 8 and 10";
  struct TCase {
    std::string device;
    bool isDebugConnector;
  };
  const TCase cases[] = {
      {(folder / "ttyAMA10").string(), true},
      {(folder / "serial0").string(), true},  // the Pi 5's /dev/serial0
      {"/dev/ttyAMA10", true},                // not on this machine: by its name
      {(folder / "ttyAMA0").string(), false},
      {(folder / "serial1").string(), false},
      {"/dev/ttyAMA1", false},
      {"/dev/ttyUSB0", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.device);
    const listening::TCheckPort port{5, "COM5", c.device};
    std::ostringstream text, json;
    console::WritePortList(text, {port}, false);
    console::WritePortList(json, {port}, true);
    EXPECT_EQ(text.str(), "COM5  " + c.device + (c.isDebugConnector ? "  (" + debug + ")" : "") + "\n");
    EXPECT_EQ(json.str(), "{\"port\": \"COM5\", \"device\": \"" + c.device + "\"" +
                              (c.isDebugConnector ? ", \"remark\": \"" + debug + "\"" : "") + "}\n");
  }
  fs::remove_all(folder);
}

}  // namespace
