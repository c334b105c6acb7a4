#include "packet/Pattern.h"

#include <algorithm>
#include <cstring>

namespace packet {

TPattern CompilePattern(std::string_view text, bool ignoreCase) {
  TPattern p;
  p.bytes_.reserve(text.size());
  p.wild_.reserve(text.size());
  bool escaped = false;
  for (char c : text) {
    if (ignoreCase) c = static_cast<char>(AsciiUpper(static_cast<std::uint8_t>(c)));
    if (!escaped && c == '\\') {
      escaped = true;
      continue;
    }
    p.bytes_.push_back(c);
    p.wild_.push_back(!escaped && c == '?' ? 1 : 0);
    escaped = false;
  }
  return p;
}

const std::uint8_t* TPattern::FindStart(const std::uint8_t* first, const std::uint8_t* last,
                                        bool ignoreCase) const {
  if (first >= last || IsWildcard(0)) return first;
  const auto c = static_cast<std::uint8_t>(bytes_[0]);
  const bool letterFolds = ignoreCase && c >= 'A' && c <= 'Z';
  if (!letterFolds) {
    // A lower-case pattern letter never equals a folded byte.
    if (ignoreCase && c >= 'a' && c <= 'z') return last;
    const void* hit = std::memchr(first, c, static_cast<std::size_t>(last - first));
    return hit != nullptr ? static_cast<const std::uint8_t*>(hit) : last;
  }
  return std::find_if(first, last, [c](std::uint8_t b) { return AsciiUpper(b) == c; });
}

int TPattern::PrefixEndingAt(const std::uint8_t* lowest, const std::uint8_t* at, int matched,
                             bool ignoreCase) const {
  // A match of k bytes ending here implies one of k - 1 bytes ending at the
  // byte before, so nothing longer than matched + 1 is possible.
  if (matched < Size() && Matches(matched, *at, ignoreCase)) return matched + 1;
  for (int k = std::min(matched, Size() - 1); k > 0; --k) {
    const std::uint8_t* from = at - (k - 1);
    if (from < lowest) continue;
    bool all = true;
    for (int i = 0; i < k && all; ++i) all = Matches(i, from[i], ignoreCase);
    if (all) return k;
  }
  return 0;
}

}  // namespace packet
