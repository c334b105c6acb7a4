#pragma once
// --record FILE: what a receiver sent, line by line as it came, each line
// with a tag block "\c:UNIX time*hh\" of when it came, so that --from gives
// the same figures later and elsewhere. Written to FILE.part and renamed to
// FILE only when whole: a file left half-written never looks whole.
#include <cstdint>
#include <string>
#include <vector>

#include "app/listening/PartFile.h"

namespace listening {

class TRecordingWriter {
public:
  // Opens FILE.part; throws std::runtime_error with what the system says.
  explicit TRecordingWriter(std::string path) : file_(std::move(path)) {}

  // bytes as they came at unixMs; throws std::runtime_error on a failed
  // write. Kept in the stream's buffer until Flush, unless it is full.
  void Write(const std::vector<std::uint8_t>& bytes, std::int64_t unixMs);
  // Every line ended so far handed to the system; throws
  // std::runtime_error on a failed write.
  void Flush() { file_.Flush(); }
  // The line begun and not ended written as it is, then FILE.part renamed
  // to FILE; throws std::runtime_error.
  void Finish();

  const std::string& Path() const { return file_.Path(); }
  // Every line ended so far is there, written whole.
  const std::string& PartPath() const { return file_.PartPath(); }

private:
  void WriteLine();

  TPartFile file_;  // FILE.part removed unless Finish() renamed it
  std::string line_;  // begun, not ended
  std::int64_t lineStartMs_ = 0;
};

// "\c:1766041200*hh\": the tag block of a time, in whole seconds.
std::string TimeTagBlock(std::int64_t unixMs);

}  // namespace listening
