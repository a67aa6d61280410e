#include "link/log_files.h"

#include <algorithm>
#include <cstdio>

namespace bms::link {

std::string withCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  // Copied a line at a time: a log pane's text is long lines of hex and few line ends.
  while (!text.empty()) {
    const auto lineEnd = std::find_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; });
    const auto end = static_cast<std::size_t>(lineEnd - text.begin());
    out.append(text.substr(0, end));
    if (lineEnd == text.end()) break;
    out += "\r\n";
    const bool pair = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (pair ? 2 : 1));
  }
  return out;
}

bool appendTextFile(const std::filesystem::path& path, std::string_view text) {
  // A C stream: a pane rolls over every few records, and a C++ file stream costs several times as
  // much to open as the write itself.
#ifdef _WIN32
  std::FILE* out = _wfopen(path.c_str(), L"ab");
#else
  std::FILE* out = std::fopen(path.c_str(), "ab");
#endif
  if (!out) return false;
  const std::string body = withCrLf(text) + "\r\n";
  const bool written = std::fwrite(body.data(), 1, body.size(), out) == body.size();
  return std::fclose(out) == 0 && written;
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
