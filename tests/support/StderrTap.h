#pragma once
// Standard error taken into a file while the tap lives, readable at any time
// without a gap in which another thread's lines would be lost.
#include <string>

namespace testsupport {

class TStderrTap {
public:
  TStderrTap();
  ~TStderrTap();
  TStderrTap(const TStderrTap&) = delete;
  TStderrTap& operator=(const TStderrTap&) = delete;

  std::string Text() const;

private:
  int saved_;
  int file_;
};

}  // namespace testsupport
