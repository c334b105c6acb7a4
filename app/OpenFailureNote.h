#pragma once
// What is written to standard error when a port cannot be opened: which
// port and device, what the system said, and for a permission failure which
// group may use the device, or that its permissions keep this user out.
#include <cstdint>
#include <exception>
#include <string>

std::string OpenFailureNote(std::uint16_t comNumber, std::exception_ptr failure);

// The reason alone, without the program and the port: the failure's message
// and, when permission was denied, the group to join or that the device's
// permissions keep this user out. On lines of their own after it: what to
// do about a holder known to take ports, what points to a holder this user
// cannot see, or, when there is no such device, about USB serial adapters
// plugged in with no driver.
std::string OpenFailureReason(std::uint16_t comNumber, std::exception_ptr failure);
