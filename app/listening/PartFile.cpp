/*
 * Writes under a temporary name and takes the final name in one last step; an object destroyed
 * before that step removes its temporary file.
 */
#include "app/listening/PartFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace listening {

TPartFile::TPartFile(std::string path)
    : path_(std::move(path)), partPath_(path_ + ".part"), out_(partPath_, std::ios::binary | std::ios::trunc) {
  if (!out_) Failed("cannot write " + partPath_);
}

TPartFile::~TPartFile() {
  if (finished_) return;
  // Closed before the removal, since Windows does not remove a file that is still open this way.
  out_.close();
  std::remove(partPath_.c_str());
}

void TPartFile::Flush() {
  if (!out_.flush()) Failed("cannot write " + partPath_);
}

void TPartFile::Finish() {
  // Closing writes out what is still buffered, so the stream is checked after it and before the
  // rename.
  out_.close();
  if (!out_) Failed("cannot write " + partPath_);
  // Over an older file of the same name: Windows renames only onto no file.
  if (std::rename(partPath_.c_str(), path_.c_str()) != 0 &&
      (std::remove(path_.c_str()) != 0 || std::rename(partPath_.c_str(), path_.c_str()) != 0))
    Failed("cannot rename " + partPath_ + " to " + path_);
  finished_ = true;
}

void TPartFile::Failed(const std::string& what) const {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace listening
