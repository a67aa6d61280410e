#pragma once
// A text the tool shows, kept as data: its template exactly as the tool has it ("Serial port lost:
// %1 (%2)") and its parts, each a plain value (a file name, a number, what a module sent: never
// translated) or itself a message (translated in turn). text() gives it as the tool has it, for
// files, logs and bmsctl; the window translates the template and the message parts where it shows
// them.
//
// Every template is a literal marked with BMS_TR, so that lupdate finds it: the build's
// update_translations target reads each BMS_TR("...") as QT_TRANSLATE_NOOP("bms", "..."), the one
// context of the window's texts.

#include <concepts>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A text the window translates: expands to the literal itself.
#define BMS_TR(text) text

namespace bms::link {

// The translation context of every marked text.
inline constexpr const char* kTextContext = "bms";

class Message {
public:
  Message() = default;
  // A marked template (BMS_TR), or a constant that holds one. Implicit, so that a marked text is a
  // message where one is asked for; a std::string never is (a value is made with value()).
  Message(const char* templ) : text_(templ), translated_(true) {}
  Message(std::string_view templ) : text_(templ), translated_(true) {}
  // A marked template and its parts in the order of %1, %2, ... (as arg() takes them).
  template <typename First, typename... Rest>
  Message(std::string_view templ, First&& first, Rest&&... rest) : text_(templ), translated_(true) {
    parts_.reserve(1 + sizeof...(Rest));
    add(std::forward<First>(first));
    (add(std::forward<Rest>(rest)), ...);
  }

  // A value shown as it is in every language.
  static Message value(std::string text) {
    Message m;
    m.text_ = std::move(text);
    return m;
  }

  // Appends a part: a message or a marked text (translated), a std::string or a number (values).
  Message& arg(Message part) & {
    parts_.push_back(std::move(part));
    return *this;
  }
  Message& arg(const char* templ) & { return arg(Message(templ)); }
  Message& arg(const std::string& value) & { return arg(Message::value(value)); }
  template <std::integral N> Message& arg(N number) & { return arg(Message::value(std::to_string(number))); }
  template <typename Part> Message&& arg(Part&& part) && { return std::move(arg(std::forward<Part>(part))); }

  // The template as marked, or the value.
  const std::string& source() const { return text_; }
  // Whether the window translates source(): false for a value.
  bool translated() const { return translated_; }
  const std::vector<Message>& parts() const { return parts_; }
  bool empty() const { return text_.empty() && parts_.empty(); }

  // As the tool has it: every %n of the template replaced by part n; a %n without a part stays.
  std::string text() const;

  friend bool operator==(const Message&, const Message&) = default;

private:
  template <typename Part> void add(Part&& part) { arg(std::forward<Part>(part)); }

  std::string text_;
  bool translated_ = false;
  std::vector<Message> parts_;
};

// Writes text(), for bmsctl and the logs.
std::ostream& operator<<(std::ostream& out, const Message& message);

// The number of the place %1..%9 that starts at `at` of `text`, or 0.
inline int placeAt(std::string_view text, std::size_t at) {
  if (at + 1 >= text.size() || text[at] != '%' || text[at + 1] < '1' || text[at + 1] > '9') return 0;
  return text[at + 1] - '0';
}

} // namespace bms::link
