#pragma once
// USB serial adapters plugged in with no driver bound to them: no port comes
// of such an adapter. The braille display service takes adapters of the
// common chips away from their driver so.
#include <string>
#include <vector>

#include "port/posix/Sysfs.h"

namespace port {

// Each adapter once, as "vendor:product" in hex ("1a86:7523"), in name
// order of sysfs's USB devices. An adapter counts when an interface of its
// has no driver and it is a known USB serial chip, or a vendor-specific
// interface (class ff) of a maker of such chips: other vendor-specific
// devices without a driver (a phone's debug interface) are left out.
std::vector<std::string> DriverlessSerialAdapters(const std::string& sysfsRoot = kSysfsRoot);

}  // namespace port
