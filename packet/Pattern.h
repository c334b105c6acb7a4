#pragma once
// Start and end strings compiled into byte patterns with single-byte
// wildcards, and the byte rules the detector matches with.
#include <cstdint>
#include <string>
#include <string_view>

namespace packet {

// 'a'..'z' become 'A'..'Z'; every other byte stays as it is.
constexpr std::uint8_t AsciiUpper(std::uint8_t b) {
  return (b >= 'a' && b <= 'z') ? static_cast<std::uint8_t>(b - ('a' - 'A')) : b;
}

class TPattern {
public:
  int Size() const { return static_cast<int>(bytes_.size()); }
  bool Empty() const { return bytes_.empty(); }
  const std::string& Bytes() const { return bytes_; }
  bool IsWildcard(int i) const { return wild_[static_cast<std::size_t>(i)] != 0; }

  // Whether received byte b matches position i.
  bool Matches(int i, std::uint8_t b, bool ignoreCase) const {
    const auto k = static_cast<std::size_t>(i);
    if (wild_[k] != 0) return true;
    return (ignoreCase ? AsciiUpper(b) : b) == static_cast<std::uint8_t>(bytes_[k]);
  }

  // The first byte in [first, last) that matches position 0, or last.
  const std::uint8_t* FindStart(const std::uint8_t* first, const std::uint8_t* last, bool ignoreCase) const;

  // Length of the longest prefix of the pattern that matches the bytes ending
  // at `at` (inclusive), looking no further back than `lowest`. `matched` is
  // that length for the byte before `at`.
  int PrefixEndingAt(const std::uint8_t* lowest, const std::uint8_t* at, int matched, bool ignoreCase) const;

private:
  friend TPattern CompilePattern(std::string_view text, bool ignoreCase);
  std::string bytes_;
  std::string wild_;  // one flag per position: 1 for a wildcard
};

// Reads `text` as a pattern: '\' makes the next character literal (a trailing
// one is dropped), an unescaped '?' matches any byte. With ignoreCase the
// text is upper-cased first (ASCII letters only).
TPattern CompilePattern(std::string_view text, bool ignoreCase);

}  // namespace packet
