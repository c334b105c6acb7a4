#include "app/PermissionHint.h"

// Windows grants a serial port to whichever program opens it first; there is
// no group to join.
std::string PermissionHint(const std::string&) { return {}; }
