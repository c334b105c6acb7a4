#pragma once
// The line written to standard error when a port cannot be opened: which
// port and device, what the system said, and for a permission failure which
// group may use the device, or that its permissions keep this user out.
#include <cstdint>
#include <exception>
#include <string>

std::string OpenFailureNote(std::uint16_t comNumber, std::exception_ptr failure);

// The reason alone, without the program and the port: the failure's message
// and, when permission was denied, the group to join or that the device's
// permissions keep this user out.
std::string OpenFailureReason(std::uint16_t comNumber, std::exception_ptr failure);
