#pragma once
// Where the kernel shows its devices. The port layer reads sysfs only under
// this root; the functions that a test points at a tree of its own take the
// root as a parameter.
namespace port {

inline constexpr const char* kSysfsRoot = "/sys";

}  // namespace port
