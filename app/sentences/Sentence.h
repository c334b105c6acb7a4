#pragma once
// One line of an NMEA 0183 stream, read as a sentence or not.
//
// A sentence is '$' or '!', an address of letters and digits, its fields,
// '*' and two hex digits: the XOR of everything between the lead character
// and the '*'. Printable ASCII only, at most 82 characters with its CR LF.
// A standard address has five characters (talker and type: GPRMC, AIVDM); a
// proprietary one is 'P' and a maker's code of any length (PAIS, PGRME,
// PERDCRJ). A tag block ("\c:1675430400*5F\", with its own checksum) may
// come first; it is not counted in the 82.
#include <cstddef>
#include <string>
#include <string_view>

namespace sentences {

inline constexpr std::size_t kLongestSentence = 82;  // CR LF included

enum class TLineKind {
  kSentence,      // a whole sentence with a good checksum
  kOverlong,      // the same, but longer than 82 characters (proprietary lines do that)
  kNotASentence,  // anything else: damaged, cut, or no NMEA at all
};

struct TLine {
  TLineKind kind = TLineKind::kNotASentence;
  std::string type;  // lead character and address, "$GPRMC", for the first two kinds
};

// Reads a line without its CR LF.
TLine ReadLine(std::string_view line);

// Noise before a sentence: the bytes before the line's last '$' or '!'
// (neither is a six-bit character, so none is inside a sentence), when the
// line does not start as a sentence or a tag block. A floating ground puts
// a byte there; the sentence after it is whole.
std::size_t NoiseBefore(std::string_view line);

// XOR of the characters of text.
unsigned char Checksum(std::string_view text);

}  // namespace sentences
