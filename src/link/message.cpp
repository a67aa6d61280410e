
#include <ostream>

#include "link/message.h"

namespace bms::link {

std::string Message::text() const {
  if (!translated_) return text_;
  // One pass, so that a part holding "%2" stays as it is.
  std::string out;
  std::size_t from = 0;
  for (std::size_t i = 0; i < text_.size(); ++i) {
    const int n = placeAt(text_, i);
    if (n == 0 || n > static_cast<int>(parts_.size())) continue;
    out.append(text_, from, i - from);
    out += parts_[static_cast<std::size_t>(n - 1)].text();
    from = i + 2;
    ++i;
  }
  out.append(text_, from);
  return out;
}

std::ostream& operator<<(std::ostream& out, const Message& message) { return out << message.text(); }

} // namespace bms::link
