/*
 * Points standard error at a temporary file and puts the saved descriptor back at the end.
 */
#include "tests/support/StderrTap.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace testsupport {

TStderrTap::TStderrTap() : saved_(dup(STDERR_FILENO)) {
  char path[] = "/tmp/dozedodur-stderr-XXXXXX";
  file_ = mkstemp(path);
  if (saved_ < 0 || file_ < 0) throw std::runtime_error("cannot tap standard error");
  // The open descriptor keeps the data; no name is left to clean up.
  unlink(path);
  std::fflush(stderr);
  dup2(file_, STDERR_FILENO);
}

TStderrTap::~TStderrTap() {
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
  close(file_);
}

std::string TStderrTap::Text() const {
  std::string text;
  char buffer[4096];
  off_t at = 0;
  // pread leaves the file position alone, which the writers to standard error share.
  for (ssize_t n; (n = pread(file_, buffer, sizeof buffer, at)) > 0; at += n) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

}  // namespace testsupport
