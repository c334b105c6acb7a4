#include "app/listening/RecordingWriter.h"

#include <cstdio>

#include "app/sentences/Sentence.h"

namespace listening {

std::string TimeTagBlock(std::int64_t unixMs) {
  const std::string body = "c:" + std::to_string(unixMs / 1000);
  char checksum[4];
  std::snprintf(checksum, sizeof checksum, "%02X", sentences::Checksum(body) & 0xFFu);
  return "\\" + body + "*" + checksum + "\\";
}

void TRecordingWriter::Write(const std::vector<std::uint8_t>& bytes, std::int64_t unixMs) {
  for (const std::uint8_t byte : bytes) {
    if (line_.empty()) lineStartMs_ = unixMs;
    line_ += static_cast<char>(byte);
    if (byte == '\n') WriteLine();
  }
}

void TRecordingWriter::WriteLine() {
  // A line with a tag block of its own keeps it as it came: two blocks
  // would not read as one.
  if (line_[0] != '\\') file_.Out() << TimeTagBlock(lineStartMs_);
  file_.Out() << line_;
  line_.clear();
}

void TRecordingWriter::Finish() {
  if (!line_.empty()) WriteLine();
  file_.Finish();
}

}  // namespace listening
