#include "app/OpenFailureNote.h"

#include <grp.h>
#include <sys/stat.h>

#include "port/ComPort.h"
#include "port/SerialException.h"

namespace {

std::string GroupHint(const std::string& device) {
  struct stat info {};
  if (device.empty() || stat(device.c_str(), &info) != 0) return {};
  const group* owner = getgrgid(info.st_gid);
  const std::string name = owner != nullptr ? owner->gr_name : std::to_string(info.st_gid);
  return " (the device belongs to group '" + name + "': add your user to that group and log in again)";
}

}  // namespace

std::string OpenFailureNote(std::uint16_t comNumber, std::exception_ptr failure) {
  const std::string port = comNumber == 0 ? std::string("no port") : port::PortDisplayName(comNumber);
  return "Tarnel_DozeDodur: cannot open " + port + ": " + OpenFailureReason(comNumber, failure);
}

std::string OpenFailureReason(std::uint16_t comNumber, std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const port::EPermissionDenied& e) {
    return e.what() + GroupHint(port::PortDeviceName(comNumber));
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}
