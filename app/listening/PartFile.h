#pragma once
// A file written whole or not at all: written as FILE.part and renamed to
// FILE only when finished, so that a file left half-written never looks
// whole. Opened before the work that fills it, so that a file that cannot
// be written fails at once, not at the end of a day's listening.
#include <fstream>
#include <string>

namespace listening {

class TPartFile {
public:
  // Opens FILE.part; throws std::runtime_error with what the system says.
  explicit TPartFile(std::string path);
  // Removes FILE.part unless Finish() renamed it.
  ~TPartFile();
  TPartFile(const TPartFile&) = delete;
  TPartFile& operator=(const TPartFile&) = delete;

  std::ofstream& Out() { return out_; }
  // Throws std::runtime_error when a write so far failed.
  void Flush();
  // FILE.part closed and renamed to FILE; throws std::runtime_error.
  void Finish();

  const std::string& Path() const { return path_; }
  // Where it is written until Finish.
  const std::string& PartPath() const { return partPath_; }

private:
  [[noreturn]] void Failed(const std::string& what) const;

  std::string path_;
  std::string partPath_;
  std::ofstream out_;
  bool finished_ = false;
};

}  // namespace listening
