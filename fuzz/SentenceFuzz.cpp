// Arbitrary bytes in arbitrary batches (FuzzSteps.h) through the sentence
// reader, as the live check feeds it: at every verdict a new reader takes
// the bytes left, as after a rate change. The same batches feed the health
// check's counter, 10 ms apart; a time-out step is five seconds of silence
// for it and nothing for the reader.
//
// Checked: a reader reads no byte past its batch (each batch is a buffer of
// its own size, for the address sanitizer), reads only up to its verdict,
// and proves a rate only when the last two lines it read, overlong ones
// aside, are whole sentences ending in CR LF whose checksums hold. The
// counter counts no more than it was given (bytes, lines, sentences), never
// more whole messages than AIS sentences, and holds no more than its
// limits: distinct stations, open multi-part messages, the line it reads,
// stations placed, a day of minutes. Every distance the reach gives is a
// number, not negative, and every bearing within 0..360.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/health/HealthCounter.h"
#include "app/sentences/Sentence.h"
#include "app/sentences/SentenceReader.h"
#include "fuzz/FuzzSteps.h"

namespace {

using fuzzsteps::Fail;
using sentences::TRateVerdict;

// "*hh" closes text, hh the XOR of everything before the '*'; computed
// here on its own.
bool ChecksumCloses(std::string_view text) {
  if (text.size() < 3 || text[text.size() - 3] != '*') return false;
  unsigned sum = 0;
  for (std::size_t i = 0; i + 3 < text.size(); ++i) sum ^= static_cast<unsigned char>(text[i]);
  const std::string hex = "0123456789ABCDEF";
  auto digit = [&](char c) { return hex.find(static_cast<char>(c >= 'a' && c <= 'f' ? c - 32 : c)); };
  return digit(text[text.size() - 2]) == (sum >> 4) && digit(text[text.size() - 1]) == (sum & 15u);
}

// A tag block (NMEA 4.10) opens the line with '\' and ends at the next '\',
// its own "*hh" last inside; the sentence starts right after it, so a '$'
// or '!' within the block is no lead character.
bool ChecksumHolds(std::string_view line) {
  if (!line.empty() && line[0] == '\\') {
    const std::size_t close = line.find('\\', 1);
    if (close == std::string_view::npos || !ChecksumCloses(line.substr(1, close - 1))) return false;
    line.remove_prefix(close + 1);
  }
  if (line.empty() || (line[0] != '$' && line[0] != '!')) return false;
  line.remove_prefix(1);
  return line.find('*') == line.size() - 3 && ChecksumCloses(line);
}

// The lines of what a reader read, without their LF, CR kept.
std::vector<std::string> Lines(const std::string& read) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t lf = read.find('\n'); lf != std::string::npos; lf = read.find('\n', from)) {
    lines.push_back(read.substr(from, lf - from));
    from = lf + 1;
  }
  return lines;
}

// Noise may stand before a sentence: a line that does not start as one is
// read from its last '$' or '!' on.
std::string_view FromLastLead(std::string_view text) {
  return text.substr(sentences::NoiseBefore(text));
}

bool WholeSentence(const std::string& line) {
  if (line.empty() || line.back() != '\r') return false;
  const std::string_view text = FromLastLead(std::string_view(line.data(), line.size() - 1));
  return sentences::ReadLine(text).kind == sentences::TLineKind::kSentence && ChecksumHolds(text);
}

void CheckProof(const std::string& read) {
  if (read.empty() || read.back() != '\n') Fail("a rate proven other than at the end of a line");
  std::vector<std::string> lines = Lines(read);
  int found = 0;
  for (auto line = lines.rbegin(); line != lines.rend() && found < 2; ++line) {
    const std::string_view text =
        FromLastLead(std::string_view(line->data(), line->empty() ? 0 : line->size() - 1));
    if (!line->empty() && sentences::ReadLine(text).kind == sentences::TLineKind::kOverlong) continue;
    if (!WholeSentence(*line)) Fail("a rate proven without two whole sentences in a row");
    ++found;
  }
  if (found < 2) Fail("a rate proven with fewer than two sentences");
}

void CheckDistance(const std::optional<health::TFarthest>& farthest) {
  if (!farthest) return;
  if (!std::isfinite(farthest->distanceNm) || farthest->distanceNm < 0) Fail("a distance that is not a number");
  if (!(farthest->bearingDegrees >= 0 && farthest->bearingDegrees < 360)) Fail("a bearing out of range");
}

void CheckReach(const health::THealthFigures& figures) {
  for (const health::TKindReach& kind : figures.reach.kinds) CheckDistance(kind.farthest);
  for (const health::TSectorReach& sector : figures.reach.sectors) {
    CheckDistance(sector.classA);
    CheckDistance(sector.classB);
  }
  if (figures.minutes.size() > health::kMostMinutes) Fail("more than a day of minutes");
  for (const health::TMinute& minute : figures.minutes)
    if (minute.farthestClassANm && !std::isfinite(*minute.farthestClassANm)) Fail("a minute's distance not a number");
}

void CheckCounts(const health::THealthCounter& counter, std::uint64_t fed, std::uint64_t lineEnds,
                 std::int64_t nowMs) {
  const health::THealthFigures figures = counter.Figures(nowMs);
  const health::TLineFigures& line = figures.line;
  const health::TAisFigures& ais = figures.ais;
  if (line.bytes != fed) Fail("bytes miscounted");
  if (line.bytesOutsideSentences > fed) Fail("more bytes outside sentences than read");
  if (line.noiseBytes > line.bytesOutsideSentences) Fail("more noise than bytes outside sentences");
  if (line.sentences + line.badChecksums + line.junkLines > lineEnds) Fail("more lines counted than ended");
  if (line.overlongLines > lineEnds) Fail("more overlong lines than ended");
  if (line.noisyLines > line.sentences + line.overlongLines) Fail("more lines read past noise than read");
  if (ais.sentences + ais.badFields + ais.duplicates > line.sentences) Fail("more AIS sentences than sentences");
  if (ais.channelA + ais.channelB + ais.channelOther + ais.ownShipSentences > ais.sentences)
    Fail("more sentences on channels than read");
  if (ais.wholeMessages + ais.ownShipSentences > ais.sentences) Fail("more whole messages than AIS sentences");
  if (ais.multiPart > ais.wholeMessages) Fail("more multi-part messages than whole ones");
  std::uint64_t byType = 0;
  for (std::uint64_t n : ais.byType) byType += n;
  if (byType != ais.wholeMessages) Fail("messages by type do not add up");
  for (const health::TDistinctCount& kind : {ais.classA, ais.classB, ais.baseStations, ais.aids, ais.searchAndRescue,
                                             ais.sart, ais.mob, ais.epirb, ais.craft})
    if (kind.count > health::kMostDistinct || kind.count > ais.wholeMessages) Fail("too many distinct stations");
  if (counter.OpenMessages() > 2 * health::TFragmentJoiner::kSlots) Fail("too many open multi-part messages");
  if (counter.HeldLineBytes() > health::kLongestLineKept) Fail("the line held past its limit");
  if (line.longestSilenceMs > nowMs) Fail("a silence longer than the listening");
  CheckReach(figures);
  if (counter.PlacedStations() > health::kMostPlacedStations) Fail("too many stations placed");
  if (line.lastByteAgeMs && *line.lastByteAgeMs > line.longestSilenceMs) Fail("the last silence past the longest");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sentences::TSentenceReader reader;
  std::string read;  // what the current reader has read
  health::THealthCounter counter(4800);
  std::uint64_t fed = 0;
  std::uint64_t lineEnds = 0;
  std::int64_t nowMs = 0;
  std::size_t i = 0;
  while (i < size) {
    const fuzzsteps::TStep step = fuzzsteps::NextStep(data, size, i);
    nowMs += step.timeOut ? 5000 : 10;
    if (!step.batch.empty()) {
      const std::vector<std::uint8_t> whole(step.batch.begin(), step.batch.end());
      counter.Feed(whole.data(), whole.size(), nowMs);
      fed += whole.size();
      for (char c : step.batch) lineEnds += c == '\n';
      CheckCounts(counter, fed, lineEnds, nowMs);
    }
    std::size_t from = 0;
    while (from < step.batch.size()) {
      // A buffer of exactly the bytes left, so that a read past it is caught.
      const std::vector<std::uint8_t> batch(step.batch.begin() + static_cast<std::ptrdiff_t>(from), step.batch.end());
      const std::size_t taken = reader.Feed(batch.data(), batch.size());
      if (taken > batch.size()) Fail("more bytes taken than given");
      read.append(step.batch, from, taken);
      from += taken;
      if (reader.BytesRead() != read.size()) Fail("bytes read miscounted");
      if (reader.Verdict() == TRateVerdict::kListening) {
        if (taken != batch.size()) Fail("bytes left without a verdict");
        continue;
      }
      if (reader.Verdict() == TRateVerdict::kProven) CheckProof(read);
      reader = {};
      read.clear();
    }
  }
  return 0;
}
