#include "tests/support/LockDir.h"

namespace testsupport {

// Windows keeps no lock files: the system itself refuses a second opener.
TScopedLockDir::TScopedLockDir() = default;
TScopedLockDir::~TScopedLockDir() = default;

}  // namespace testsupport
