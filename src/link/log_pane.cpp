#include "link/log_pane.h"

#include <algorithm>

namespace bms::link {

void LogPane::add(std::string_view text, Colour colour) {
  lines_.push_back({std::string(text), colour});
  lineCount_ += 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  if (onChange) onChange();
}

void LogPane::clear() {
  lines_.clear();
  lineCount_ = 0;
  ++clears_;
  if (onChange) onChange();
}

std::string LogPane::text() const {
  std::string out;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i) out += '\n';
    out += lines_[i].text;
  }
  return out;
}

} // namespace bms::link
