#pragma once
// Reads AIS lines back as a decoder of AIS messages does: the fields of a
// !AIVDM or !AIVDO line, and the payload bit by bit.
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/sentences/Sentence.h"

namespace sim::decode {

inline std::vector<int> Unarmour(const std::string& payload) {
  std::vector<int> bits;
  for (char ch : payload) {
    int v = ch - 48;
    if (v > 40) v -= 8;
    for (int i = 5; i >= 0; --i) bits.push_back((v >> i) & 1);
  }
  return bits;
}

inline std::int64_t Field(const std::vector<int>& bits, int from, int width, bool isSigned = false) {
  std::int64_t v = 0;
  for (int i = from; i < from + width; ++i) v = (v << 1) | bits[static_cast<std::size_t>(i)];
  if (isSigned && bits[static_cast<std::size_t>(from)] == 1) v -= std::int64_t{1} << width;
  return v;
}

struct AisLine {
  std::string address;  // "!AIVDM" or "!AIVDO"
  int count = 0;
  int number = 0;
  std::string sequenceId;
  std::string channel;
  std::string payload;
  int fillBits = 0;
};

// A line with CR LF whose checksum holds, or nothing.
inline std::optional<AisLine> ReadAisLine(const std::string& text) {
  if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") return std::nullopt;
  const std::string line = text.substr(0, text.size() - 2);
  const auto read = sentences::ReadLine(line);
  if (read.kind != sentences::TLineKind::kSentence) return std::nullopt;
  if (read.type != "!AIVDM" && read.type != "!AIVDO") return std::nullopt;
  std::vector<std::string> fields;
  std::stringstream stream(line.substr(0, line.find('*')));
  for (std::string f; std::getline(stream, f, ',');) fields.push_back(f);
  if (line[line.find('*') - 1] == ',') fields.emplace_back();
  // Counts and fill bits are digits; a line without them is no message.
  if (fields.size() != 7 || fields[1].empty() || fields[2].empty() || fields[6].empty()) return std::nullopt;
  return AisLine{fields[0], std::stoi(fields[1]), std::stoi(fields[2]), fields[3], fields[4], fields[5],
                 std::stoi(fields[6])};
}

}  // namespace sim::decode
