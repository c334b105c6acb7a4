#pragma once
// Under Wine: the ports that Windows lists as present, in the volatile key
// HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM (value name such as
// "\Device\Serial3", data the port's name such as "COM3"), as a test sets
// them. Each throws std::runtime_error with the system's reason on failure.
#include <string>

namespace testsupport {

void ListPresentPort(const std::string& valueName, const std::string& portName);
void UnlistPresentPort(const std::string& valueName);
// Wine fills the key from the host's serial devices when its server starts:
// a test program begins from no port at all.
void ClearPresentPorts();

}  // namespace testsupport
