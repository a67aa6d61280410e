#pragma once
// The one-line status message beside "Hint:"; it keeps its last message until the next one.

#include <functional>
#include <string>
#include <string_view>

#include "link/colour.h"

namespace bms::link {

class StatusLine {
public:
  void show(Colour colour, std::string_view message) {
    colour_ = colour;
    text_ = "    ";
    text_ += message;
    visible_ = true;
    if (onChange) onChange();
  }
  void success(std::string_view message) { show(colour::kSuccess, message); }
  void failure(std::string_view message) { show(colour::kFailure, message); }

  Colour colour() const { return colour_; }
  const std::string& text() const { return text_; } // four blanks then the message
  bool visible() const { return visible_; }

  std::function<void()> onChange; // the window repaints the label

private:
  Colour colour_ = colour::kSuccess;
  std::string text_;
  bool visible_ = false;
};

} // namespace bms::link
