#include "app/console/RecordingWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "app/sentences/Sentence.h"

namespace console {

std::string TimeTagBlock(std::int64_t unixMs) {
  const std::string body = "c:" + std::to_string(unixMs / 1000);
  char checksum[4];
  std::snprintf(checksum, sizeof checksum, "%02X", sentences::Checksum(body) & 0xFFu);
  return "\\" + body + "*" + checksum + "\\";
}

TRecordingWriter::TRecordingWriter(std::string path)
    : path_(std::move(path)), partPath_(path_ + ".part"), out_(partPath_, std::ios::binary | std::ios::trunc) {
  if (!out_) Failed("cannot write " + partPath_);
}

TRecordingWriter::~TRecordingWriter() {
  if (finished_) return;
  out_.close();
  std::remove(partPath_.c_str());
}

void TRecordingWriter::Write(const std::vector<std::uint8_t>& bytes, std::int64_t unixMs) {
  for (const std::uint8_t byte : bytes) {
    if (line_.empty()) lineStartMs_ = unixMs;
    line_ += static_cast<char>(byte);
    if (byte == '\n') WriteLine();
  }
  if (!out_.flush()) Failed("cannot write " + partPath_);
}

void TRecordingWriter::WriteLine() {
  // A line with a tag block of its own keeps it as it came: two blocks
  // would not read as one.
  if (line_[0] != '\\') out_ << TimeTagBlock(lineStartMs_);
  out_ << line_;
  line_.clear();
}

void TRecordingWriter::Finish() {
  if (!line_.empty()) WriteLine();
  out_.close();
  if (!out_) Failed("cannot write " + partPath_);
  // Over an older recording of the same name: Windows renames only onto
  // no file.
  if (std::rename(partPath_.c_str(), path_.c_str()) != 0 &&
      (std::remove(path_.c_str()) != 0 || std::rename(partPath_.c_str(), path_.c_str()) != 0))
    Failed("cannot rename " + partPath_ + " to " + path_);
  finished_ = true;
}

void TRecordingWriter::Failed(const std::string& what) const {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace console
