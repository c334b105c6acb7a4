// USB serial adapters plugged in with no driver, on a stand-in sysfs tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "port/posix/UsbAdapters.h"

namespace port {
namespace {

// One device with a single interface. The id must be four characters, a separator and the rest,
// since the constructor cuts it at fixed places.
struct TInterface {
  const char* device;  // "1-1.2"
  const char* id;      // "1a86:7523"
  const char* interfaceClass;
  bool driver;
};

// bus/usb/devices as the kernel lays it out: a folder per device with its
// ids, one per interface with its class and, when bound, a driver link.
class TStandInSysfs {
public:
  explicit TStandInSysfs(const std::vector<TInterface>& interfaces) {
    // A writable array, because mkdtemp replaces the six X in place with the name it made.
    char folder[] = "/tmp/dozedodur-sysfs-XXXXXX";
    if (mkdtemp(folder) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = folder;
    const std::filesystem::path devices = root_ / "bus/usb/devices";
    std::filesystem::create_directories(devices);
    for (const TInterface& i : interfaces) {
      const std::string id = i.id;
      std::filesystem::create_directories(devices / i.device);
      // "1a86:7523" is cut into "1a86" here and "7523" below; position 4, the colon, goes into
      // neither file.
      std::ofstream(devices / i.device / "idVendor") << id.substr(0, 4) << '\n';
      std::ofstream(devices / i.device / "idProduct") << id.substr(5) << '\n';
      // The device "1-1.2" gets the interface folder "1-1.2:1.0", beside the device's folder and
      // not inside it, so a search has to get from one name to the other.
      const std::filesystem::path interface = devices / (std::string(i.device) + ":1.0");
      std::filesystem::create_directories(interface);
      std::ofstream(interface / "bInterfaceClass") << i.interfaceClass << '\n';
      // The link's target is never created, so the link dangles. The link itself has to count as a
      // bound driver: a check that follows it, as std::filesystem::exists does, would find nothing
      // and name the bound CH340 too.
      if (i.driver) std::filesystem::create_directory_symlink(root_ / "bus/usb-serial/drivers/ch341", interface / "driver");
    }
  }
  ~TStandInSysfs() { std::filesystem::remove_all(root_); }
  std::string Root() const { return root_.string(); }

private:
  std::filesystem::path root_;
};

TEST(UsbAdapters, DriverlessSerialAdaptersAreNamedAndNothingElse) {
  struct TCase {
    const char* name;
    std::vector<TInterface> interfaces;
    std::vector<std::string> named;
  };
  // The lists are compared in order, so the adapters are expected sorted as their devices are
  // here. The class "ff" alone does not make an adapter, as the phone shows, and a known chip is
  // named even with class "00".
  const TCase cases[] = {
      {"a CH340 taken from its driver", {{"1-1.2", "1a86:7523", "ff", false}}, {"1a86:7523"}},
      {"a CH340 with its driver", {{"1-1.2", "1a86:7523", "ff", true}}, {}},
      {"each known chip, whatever its class", {{"1-1", "0403:6001", "ff", false}, {"1-2", "10c4:ea60", "00", false},
                                               {"1-3", "067b:2303", "ff", false}},
       {"0403:6001", "10c4:ea60", "067b:2303"}},
      {"another FTDI product, vendor-specific", {{"2-1", "0403:6048", "ff", false}}, {"0403:6048"}},
      {"a phone's debug interface is no adapter", {{"1-4", "18d1:4ee7", "ff", false}}, {}},
      {"a driverless mouse is no adapter", {{"1-5", "046d:c077", "03", false}}, {}},
      {"one bound, one not", {{"1-1", "1a86:7523", "ff", true}, {"1-2", "10c4:ea60", "ff", false}}, {"10c4:ea60"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a tree of its own, removed at the end of the turn, so no device leaks into
    // the next case.
    const TStandInSysfs sysfs(c.interfaces);
    EXPECT_EQ(DriverlessSerialAdapters(sysfs.Root()), c.named);
  }
  // A root that does not exist has to give an empty list, not an exception.
  EXPECT_EQ(DriverlessSerialAdapters("/tmp/dozedodur-no-such-sysfs"), std::vector<std::string>{})
      << "a system without USB says nothing";
}

}  // namespace
}  // namespace port
