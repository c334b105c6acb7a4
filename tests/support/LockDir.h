#pragma once
// A lock folder of the test's own in place of /var/lock, through
// DOZEDODUR_LOCK_DIR, so that tests neither see nor leave lock files of the
// machine.
#include <optional>
#include <string>

namespace testsupport {

class TScopedLockDir {
public:
  // A new empty folder that everybody may write to, as /var/lock. Throws
  // std::runtime_error on failure.
  TScopedLockDir();
  // Removes the folder with what is left in it and restores the variable.
  ~TScopedLockDir();
  TScopedLockDir(const TScopedLockDir&) = delete;
  TScopedLockDir& operator=(const TScopedLockDir&) = delete;

  const std::string& Path() const { return path_; }

private:
  std::string path_;
  std::optional<std::string> previous_;
};

}  // namespace testsupport
