#pragma once
// Judges one rate from the bytes a port reads at it: whole sentences prove
// it, bytes that form no sentence show it wrong. Fed by plain calls; knows
// nothing of ports or time, so a silent line simply leaves it listening.
//
// A rate is proven by two sentences in a row with good checksums. Real
// streams are messy, so none of these gives up a right rate: joining in the
// middle of a line (the first line is read, but only counts if whole), a few
// damaged bytes (the evidence starts again at every sentence), proprietary
// lines longer than 82 characters (they neither count nor break a row).
// A wrong rate shows as bytes outside printable ASCII, CR and LF, as a line
// far too long, or as many lines in a row that are no sentence: about one
// sentence's worth of bytes, not a fixed time.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace sentences {

enum class TRateVerdict { kListening, kProven, kWrongRate };

// Sentences in a row that prove a rate.
inline constexpr int kSentencesThatProve = 2;
// Bytes outside printable ASCII, CR and LF since the last sentence that show
// a wrong rate; the first few bytes at a rate are not counted, as the port
// may have changed its rate in the middle of a character.
inline constexpr int kStrayBytesOfWrongRate = 3;
inline constexpr std::size_t kSettlingBytes = 2;
// A line without its end after this many bytes (three longest sentences).
inline constexpr std::size_t kFarTooLongLine = 3 * 82;
// Lines in a row that are no sentence.
inline constexpr int kNonSentencesOfWrongRate = 8;

class TSentenceReader {
public:
  // Reads bytes up to the verdict and returns how many it read: the bytes
  // after a verdict are left for whoever reads on.
  std::size_t Feed(const std::uint8_t* bytes, std::size_t count);

  TRateVerdict Verdict() const { return verdict_; }
  std::size_t BytesRead() const { return bytesRead_; }
  // Whole sentences with good checksums, and their types ("!AIVDM",
  // "$GPRMC") in order.
  int Sentences() const { return sentences_; }
  const std::set<std::string>& Types() const { return types_; }

private:
  void TakeByte(std::uint8_t byte);
  void EndLine();

  std::string line_;
  bool firstLine_ = true;  // the reader may have joined it in the middle
  int inARow_ = 0;
  int nonSentencesInARow_ = 0;
  int strayBytes_ = 0;
  int sentences_ = 0;
  std::size_t bytesRead_ = 0;
  std::set<std::string> types_;
  TRateVerdict verdict_ = TRateVerdict::kListening;
};

}  // namespace sentences
