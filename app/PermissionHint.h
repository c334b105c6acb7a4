#pragma once
// What the user can do when the system denies a device: appended to the
// failure's message, empty when the system has nothing to suggest.
#include <string>

std::string PermissionHint(const std::string& device);
