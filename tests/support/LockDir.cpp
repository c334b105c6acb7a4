/*
 * Points the lock folder variable at a fresh folder for the object's lifetime, then restores it.
 */
#include "tests/support/LockDir.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace testsupport {

namespace {
constexpr const char* kVariable = "DOZEDODUR_LOCK_DIR";
}

TScopedLockDir::TScopedLockDir() {
  char folder[] = "/tmp/dozedodur-locks-XXXXXX";
  // Mode 01777, as /tmp has: every user may create files, but not delete those of others.
  if (mkdtemp(folder) == nullptr || chmod(folder, 01777) != 0)
    throw std::runtime_error(std::string("lock folder: ") + std::strerror(errno));
  path_ = folder;
  // Copied, since setenv may invalidate the pointer.
  if (const char* old = std::getenv(kVariable)) previous_ = old;
  setenv(kVariable, path_.c_str(), 1);
}

TScopedLockDir::~TScopedLockDir() {
  if (previous_)
    setenv(kVariable, previous_->c_str(), 1);
  else
    unsetenv(kVariable);
  // An error code, because a destructor must not throw.
  std::error_code error;
  std::filesystem::remove_all(path_, error);
  if (error) std::cerr << "removing the lock folder " << path_ << " failed: " << error.message() << '\n';
}

}  // namespace testsupport
