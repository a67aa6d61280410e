#pragma once
// A log pane's content: coloured lines, counted the way a text pane counts them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "link/colour.h"

namespace bms::link {

struct LogLine {
  std::string text; // plain text, never markup; may hold line breaks of its own
  Colour colour = colour::kBlack;
};

class LogPane {
public:
  void add(std::string_view text, Colour colour);
  void clear();

  // Lines as the pane shows them: a text with embedded line breaks counts each of its lines.
  std::size_t lineCount() const { return lineCount_; }
  bool empty() const { return lines_.empty(); }
  const std::vector<LogLine>& lines() const { return lines_; }
  // The whole text, one '\n' between lines.
  std::string text() const;
  // How often the pane has been emptied: a view that catches up later tells a pane emptied and
  // filled again since it last looked from one that only grew.
  std::uint64_t clears() const { return clears_; }

  std::function<void()> onChange; // the window refreshes its view

private:
  std::vector<LogLine> lines_;
  std::size_t lineCount_ = 0;
  std::uint64_t clears_ = 0;
};

} // namespace bms::link
