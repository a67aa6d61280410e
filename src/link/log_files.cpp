#include "link/log_files.h"

#include <fstream>

namespace bms::link {

std::string withCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

bool appendTextFile(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return false;
  const std::string body = withCrLf(text) + "\r\n";
  out.write(body.data(), static_cast<std::streamsize>(body.size()));
  out.close();
  return !out.fail();
}

std::filesystem::path LogFiles::pathFor(std::string_view suffix) const {
  const std::string name = dateText(clock_.now()) + std::string(suffix);
  return folder_ / std::u8string(reinterpret_cast<const char8_t*>(name.data()), name.size());
}

bool LogFiles::append(std::string_view suffix, std::string_view text) const {
  if (folder_.empty()) return false; // logging to files switched off
  return appendTextFile(pathFor(suffix), text);
}

} // namespace bms::link
