#pragma once
// The one-line status message beside "Hint:"; it keeps its last message until the next one.

#include <functional>
#include <string>
#include <string_view>

#include "link/colour.h"
#include "link/message.h"

namespace bms::link {

class StatusLine {
public:
  void show(Colour colour, Message message) {
    colour_ = colour;
    message_ = std::move(message);
    visible_ = true;
    if (onChange) onChange();
  }
  void success(Message message) { show(colour::kSuccess, std::move(message)); }
  void failure(Message message) { show(colour::kFailure, std::move(message)); }

  Colour colour() const { return colour_; }
  // The line leads with four blanks, then the message.
  static constexpr std::string_view kLead = "    ";
  std::string text() const { return visible_ ? std::string(kLead) + message_.text() : std::string(); }
  const Message& message() const { return message_; }
  bool visible() const { return visible_; }

  std::function<void()> onChange; // the window repaints the label

private:
  Colour colour_ = colour::kSuccess;
  Message message_;
  bool visible_ = false;
};

} // namespace bms::link
