/*
 * Points standard error at a temporary file through the C runtime's descriptors, and reads it back
 * by moving the file position.
 */
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <stdexcept>

#include "tests/support/StderrTap.h"

namespace testsupport {

TStderrTap::TStderrTap() : saved_(_dup(_fileno(stderr))) {
  std::FILE* file = std::tmpfile();
  file_ = file != nullptr ? _dup(_fileno(file)) : -1;
  // The duplicate keeps the file open after its stream is closed.
  if (file != nullptr) std::fclose(file);
  if (saved_ < 0 || file_ < 0) throw std::runtime_error("cannot tap standard error");
  std::fflush(stderr);
  _dup2(file_, _fileno(stderr));
}

TStderrTap::~TStderrTap() {
  std::fflush(stderr);
  _dup2(saved_, _fileno(stderr));
  _close(saved_);
  _close(file_);
}

std::string TStderrTap::Text() const {
  std::fflush(stderr);
  std::string text;
  char buffer[4096];
  const long end = _lseek(file_, 0, SEEK_END);
  _lseek(file_, 0, SEEK_SET);
  for (int n; (n = _read(file_, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  // Standard error shares this position, so without the return to the end the next output could
  // land over earlier text.
  _lseek(file_, end, SEEK_SET);
  return text;
}

}  // namespace testsupport
