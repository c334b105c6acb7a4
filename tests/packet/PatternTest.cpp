// Pattern compilation and the byte rules: escapes, wildcards, ASCII-only
// case folding, and the end string's longest-prefix rule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "packet/Pattern.h"

using packet::CompilePattern;

namespace {

struct TCompileCase {
  const char* text;
  bool ignoreCase;
  std::string bytes;
  std::string wild;  // '1' where a wildcard is
};

TEST(CompilePattern, EscapesWildcardsAndFolding) {
  const TCompileCase cases[] = {
      {"!PAIS,BAUD", true, "!PAIS,BAUD", "0000000000"},
      {"$gp???,000000", true, "$GP???,000000", "0001110000000"},
      {"a\\?b", false, "a?b", "000"},
      {"\\\\", false, "\\", "0"},
      {"\\r", false, "r", "0"},  // no other escape forms
      {"ab\\", false, "ab", "00"},  // a trailing backslash is dropped
      {"\\", false, "", ""},
      {"\\a", true, "A", "0"},
      {"\xe4x", true, "\xe4X", "00"},  // bytes above 127 are not folded
      {"", true, "", ""},
  };
  for (const auto& c : cases) {
    const auto p = CompilePattern(c.text, c.ignoreCase);
    std::string wild;
    for (int i = 0; i < p.Size(); ++i) wild += p.IsWildcard(i) ? '1' : '0';
    EXPECT_EQ(p.Bytes(), c.bytes) << c.text;
    EXPECT_EQ(wild, c.wild) << c.text;
  }
}

TEST(Pattern, MatchingRules) {
  const auto folded = CompilePattern("a?\\?", true);
  EXPECT_TRUE(folded.Matches(0, 'a', true));
  EXPECT_TRUE(folded.Matches(0, 'A', true));
  EXPECT_FALSE(folded.Matches(0, 'a', false));  // the pattern holds 'A'
  EXPECT_TRUE(folded.Matches(1, 0x00, true));
  EXPECT_TRUE(folded.Matches(1, 0xff, true));
  EXPECT_TRUE(folded.Matches(2, '?', true));
  EXPECT_FALSE(folded.Matches(2, 'x', true));
  // CR, LF and high bytes compare exactly; 0xe4 is not folded onto 0xc4.
  const auto high = CompilePattern("\xc4\r", true);
  EXPECT_FALSE(high.Matches(0, 0xe4, true));
  EXPECT_TRUE(high.Matches(1, '\r', true));
  EXPECT_FALSE(high.Matches(1, '\n', true));
}

TEST(Pattern, FindStartAgreesWithMatches) {
  const std::string hay = "xx$ab!Ab\xe4";
  const auto* first = reinterpret_cast<const std::uint8_t*>(hay.data());
  const auto* last = first + hay.size();
  for (const char* text : {"!", "A", "a", "?", "\xe4", "z"}) {
    for (bool ic : {true, false}) {
      const auto p = CompilePattern(text, false);
      const auto* expected = first;
      while (expected != last && !p.Matches(0, *expected, ic)) ++expected;
      EXPECT_EQ(p.FindStart(first, last, ic), expected) << text << " ignoreCase " << ic;
    }
  }
}

// The end match after each byte of a collected stream.
std::string PrefixTrace(const char* pattern, const std::string& stream, bool ignoreCase = true) {
  const auto p = CompilePattern(pattern, ignoreCase);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.data());
  std::string trace;
  int matched = 0;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    matched = p.PrefixEndingAt(bytes, bytes + i, matched, ignoreCase);
    trace += static_cast<char>('0' + matched);
  }
  return trace;
}

TEST(Pattern, LongestPrefixOfTheEndString) {
  EXPECT_EQ(PrefixTrace("\r\n", "ab\r\n"), "0012");
  EXPECT_EQ(PrefixTrace("\r\n", "\r\r\n"), "112");  // CR CR LF
  EXPECT_EQ(PrefixTrace("\r\n", "\rx\r\n"), "1012");
  EXPECT_EQ(PrefixTrace("aab", "aaab"), "1223");
  EXPECT_EQ(PrefixTrace("a?c", "aaxc"), "1223");
  EXPECT_EQ(PrefixTrace("*END", "**end"), "11234");
}

}  // namespace
