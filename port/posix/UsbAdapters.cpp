/*
 * Finds USB serial adapters without a driver by reading sysfs alone. It gathers the interface
 * folders, skips those with a driver, and takes the ids from the device folder each interface
 * belongs to. A listed chip counts whatever its interface class; another product of the same
 * makers counts only with class ff.
 */
#include "port/posix/UsbAdapters.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace port {

namespace {

// CH340/CH341, CH9102; FTDI FT232R, FT2232, FT4232, FT232H, FT230X;
// CP2102, CP2105, CP2108; PL2303 and its later revisions.
constexpr std::array<std::string_view, 16> kSerialChips = {
    "1a86:7523", "1a86:5523", "1a86:7522", "1a86:55d4", "0403:6001", "0403:6010", "0403:6011", "0403:6014",
    "0403:6015", "10c4:ea60", "10c4:ea70", "10c4:ea71", "067b:2303", "067b:23a3", "067b:23c3", "067b:23d3",
};
constexpr std::array<std::string_view, 4> kSerialChipMakers = {"1a86", "0403", "10c4", "067b"};

// The first word of a sysfs attribute, empty when it cannot be read.
std::string Attribute(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string word;
  in >> word;
  return word;
}

// Compares text exactly, so ids must be in lower-case hex; unreadable attributes give ":", which
// matches nothing.
bool Known(std::string_view id) { return std::find(kSerialChips.begin(), kSerialChips.end(), id) != kSerialChips.end(); }

bool KnownMaker(std::string_view vendor) {
  return std::find(kSerialChipMakers.begin(), kSerialChipMakers.end(), vendor) != kSerialChipMakers.end();
}

}  // namespace

std::vector<std::string> DriverlessSerialAdapters(const std::string& sysfsRoot) {
  const std::filesystem::path devices = std::filesystem::path(sysfsRoot) / "bus/usb/devices";
  std::error_code error;
  std::vector<std::string> interfaces;
  // With the error code given, a folder that cannot be opened yields an empty range and so an
  // empty result.
  for (const auto& entry : std::filesystem::directory_iterator(devices, error)) {
    const std::string name = entry.path().filename().string();
    if (name.find(':') != std::string::npos) interfaces.push_back(name);  // "1-1.2:1.0"
  }
  // Directory order is unspecified. The sort is by text: "1-10:1.0" comes before "1-2:1.0".
  std::sort(interfaces.begin(), interfaces.end());
  std::vector<std::string> adapters;
  for (const std::string& interface : interfaces) {
    const std::filesystem::path folder = devices / interface;
    struct stat driver {};
    // lstat looks at the link itself, so a driver link counts even if its target cannot be
    // reached.
    if (lstat((folder / "driver").c_str(), &driver) == 0) continue;
    // "1-1.2:1.0" is cut at the colon to "1-1.2", the device's folder.
    const std::filesystem::path device = devices / interface.substr(0, interface.find(':'));
    const std::string vendor = Attribute(device / "idVendor");
    const std::string id = vendor + ":" + Attribute(device / "idProduct");
    const bool serial = Known(id) || (KnownMaker(vendor) && Attribute(folder / "bInterfaceClass") == "ff");
    // A chip with several driverless interfaces, or two adapters of one model, gives a single
    // entry.
    if (serial && std::find(adapters.begin(), adapters.end(), id) == adapters.end()) adapters.push_back(id);
  }
  return adapters;
}

}  // namespace port
