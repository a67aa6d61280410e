/*
 * Holds the pane's lines with their colours and counts displayed lines, including breaks inside a
 * text. Every add and clear calls onChange.
 */
#include "link/log_pane.h"

#include <cstring>

namespace bms::link {

void LogPane::add(std::string_view text, Colour colour) {
  lines_.push_back({std::string(text), colour});
  // Breaks found with memchr: most lines are long hex lines without any.
  std::size_t breaks = 0;
  for (std::string_view rest = text; !rest.empty(); ++breaks) {
    const auto* found = static_cast<const char*>(std::memchr(rest.data(), '\n', rest.size()));
    if (!found) break;
    rest.remove_prefix(static_cast<std::size_t>(found - rest.data()) + 1);
  }
  // Each newline adds a line: "a\nb" and "a\n" both count 2.
  lineCount_ += 1 + breaks;
  if (onChange) onChange();
}

void LogPane::clear() {
  lines_.clear();
  lineCount_ = 0;
  ++clears_;
  if (onChange) onChange();
}

// Lines are joined by '\n' with no trailing line end.
std::string LogPane::text() const {
  std::string out;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i) out += '\n';
    out += lines_[i].text;
  }
  return out;
}

} // namespace bms::link
