#pragma once
// Tests run as root, and root passes every permission and exclusivity check
// of the kernel. This runs a piece of a test in a forked child that has
// dropped to the unprivileged user "nobody".
#include <functional>

namespace testsupport {

// The child's result (0..255), or -1 when it did not exit normally. The body
// runs in a fork of a possibly threaded process: it should not start threads.
int RunAsNobody(const std::function<int()>& body);

}  // namespace testsupport
