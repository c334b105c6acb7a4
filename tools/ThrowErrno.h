#pragma once
// The simulator's system calls fail with errno's reason in the message.
#include <cerrno>
#include <string>
#include <system_error>

namespace sim {

[[noreturn]] inline void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace sim
