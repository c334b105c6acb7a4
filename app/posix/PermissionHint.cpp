#include "app/PermissionHint.h"

#include <grp.h>
#include <sys/stat.h>

// Naming a group is advice to join it: given only for a group that may read
// and write the device, and never for root.
std::string PermissionHint(const std::string& device) {
  struct stat info {};
  if (device.empty() || stat(device.c_str(), &info) != 0) return {};
  const group* owner = getgrgid(info.st_gid);
  const bool groupMayUse = (info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
  if (!groupMayUse || owner == nullptr || info.st_gid == 0) return " (the device's permissions do not allow this user)";
  return " (the device belongs to group '" + std::string(owner->gr_name) +
         "': add your user to that group and log in again)";
}
