#pragma once
// The line written to standard error when a port cannot be opened: which
// port and device, what the system said, and for a permission failure which
// group may use the device, or that its permissions keep this user out.
#include <cstdint>
#include <exception>
#include <string>

std::string OpenFailureNote(std::uint16_t comNumber, std::exception_ptr failure);
