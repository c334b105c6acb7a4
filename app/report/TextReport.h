#pragma once
// The health report's text: sections, and rows of a label and a value in
// two columns.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

namespace report {

inline std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Nine digits, as MMSIs are written (base stations start 00).
inline std::string Mmsi(std::uint32_t mmsi) {
  char text[16];
  std::snprintf(text, sizeof text, "%09" PRIu32, mmsi);
  return text;
}

class TTextReport {
public:
  void Section(const std::string& name) { out_ << name << '\n'; }
  void Row(const std::string& label, const std::string& value) {
    out_ << "  " << label << std::string(kLabelWidth > label.size() ? kLabelWidth - label.size() : 1, ' ') << value
         << '\n';
  }
  void Line(const std::string& text) { out_ << text << '\n'; }
  std::string Text() const { return out_.str(); }

  static constexpr std::size_t kLabelWidth = 20;

private:
  std::ostringstream out_;
};

}  // namespace report
