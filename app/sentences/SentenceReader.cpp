/*
 * Gathers bytes into a line and judges the rate at each line feed, or sooner when stray bytes or
 * an endless line settle it. Once there is a verdict Feed takes no more bytes, so the verdict
 * stays as it is.
 */
#include "app/sentences/SentenceReader.h"

#include "app/sentences/Sentence.h"

namespace sentences {

std::size_t TSentenceReader::Feed(const std::uint8_t* bytes, std::size_t count) {
  std::size_t read = 0;
  while (read < count && verdict_ == TRateVerdict::kListening) TakeByte(bytes[read++]);
  return read;
}

void TSentenceReader::TakeByte(std::uint8_t byte) {
  ++bytesRead_;
  if (byte == '\n') {
    EndLine();
    return;
  }
  const bool stray = byte != '\r' && (byte < 0x20 || byte > 0x7E);
  // The order matters: the count goes up only for a stray byte past the settling ones, so byte 5
  // is the earliest that can settle it. Fewer stray bytes still go into the line.
  if (stray && bytesRead_ > kSettlingBytes && ++strayBytes_ >= kStrayBytesOfWrongRate) {
    verdict_ = TRateVerdict::kWrongRate;
    return;
  }
  if (line_.size() >= kFarTooLongLine) {
    verdict_ = TRateVerdict::kWrongRate;
    return;
  }
  line_.push_back(static_cast<char>(byte));
}

void TSentenceReader::EndLine() {
  std::string_view text = line_;
  // A line ended by LF alone is no sentence.
  const bool endsWithCr = !text.empty() && text.back() == '\r';
  if (endsWithCr) text.remove_suffix(1);
  // Noise before a sentence is counted as stray bytes; the sentence after
  // it is evidence all the same.
  const TLine line = endsWithCr ? ReadLine(text.substr(NoiseBefore(text))) : TLine{};
  const bool wasFirst = firstLine_;
  firstLine_ = false;
  line_.clear();

  switch (line.kind) {
    case TLineKind::kSentence:
      ++sentences_;
      types_.insert(line.type);
      strayBytes_ = 0;
      nonSentencesInARow_ = 0;
      if (++inARow_ >= kSentencesThatProve) verdict_ = TRateVerdict::kProven;
      return;
    // The row is left alone: sentence, overlong, sentence still proves the rate.
    case TLineKind::kOverlong:
      strayBytes_ = 0;
      nonSentencesInARow_ = 0;
      return;
    case TLineKind::kNotASentence:
      // The line the reader joined in the middle of tells nothing.
      if (wasFirst) return;
      inARow_ = 0;
      if (++nonSentencesInARow_ >= kNonSentencesOfWrongRate) verdict_ = TRateVerdict::kWrongRate;
      return;
  }
}

}  // namespace sentences
