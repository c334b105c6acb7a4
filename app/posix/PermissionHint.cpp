#include "app/PermissionHint.h"

#include <grp.h>
#include <sys/stat.h>

std::string PermissionHint(const std::string& device) {
  struct stat info {};
  if (device.empty() || stat(device.c_str(), &info) != 0) return {};
  const group* owner = getgrgid(info.st_gid);
  const std::string name = owner != nullptr ? owner->gr_name : std::to_string(info.st_gid);
  return " (the device belongs to group '" + name + "': add your user to that group and log in again)";
}
