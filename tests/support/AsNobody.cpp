/*
 * Forks, drops root in the child, runs the body there and returns its result through the exit
 * status.
 */
#include "tests/support/AsNobody.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>

namespace testsupport {

int RunAsNobody(const std::function<int()>& body) {
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) return -1;
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;

  // Otherwise the child would inherit buffered output and write it a second time.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    // Groups first, user last: after setuid the process may no longer change its groups.
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(254);
    int result = 253;
    try {
      result = body();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "as nobody: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "as nobody: unknown exception\n");
    }
    std::fflush(nullptr);
    // Skips the exit handlers inherited from the parent.
    _exit(result);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
