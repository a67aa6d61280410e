/*
 * Loads, queries and edits an INI profile as a list of lines that keep their raw text, so a write
 * changes only one key's line and leaves comments, blank lines and order as they were. reload()
 * reads the file and hands its text to parse(), which tags each line with its section and key.
 * value(), readString() and readInt() look keys up through find(), and write() edits or inserts a
 * line. save() writes serialise()'s output back unless reload() set a problem.
 */
#include "link/private_profile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>

#include "link/file_read.h"
#include "link/message.h"

namespace bms::link {

namespace {

// Only space, tab, CR and LF count as blanks.
std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Names must have equal lengths, and only single-byte letters fold through tolower.
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

} // namespace

// Reading stops at the first character that is not a digit, so " 42abc" gives 42, while "", "-"
// and "abc" give nothing.
std::optional<long long> leadingInteger(std::string_view text) {
  text = trim(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t digitsStart = i;
  long long value = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    // Once value reaches max/10, further digits are read but no longer added, so a very long
    // number stops growing instead of overflowing.
    if (value < std::numeric_limits<long long>::max() / 10) value = value * 10 + (text[i] - '0');
    ++i;
  }
  if (i == digitsStart) return std::nullopt;
  return negative ? -value : value;
}

// from_chars takes a minus but not a plus, so one plus is removed first. Trailing characters
// ("12x") or a value outside long long give nothing.
std::optional<long long> wholeInteger(std::string_view text) {
  text = trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::optional<std::int32_t> integer32(std::string_view text) {
  const auto value = wholeInteger(text);
  if (!value || *value < std::numeric_limits<std::int32_t>::min() || *value > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

// Lines and problem are cleared first, so any early return leaves an empty profile.
void PrivateProfile::reload() {
  lines_.clear();
  problem_.reset();
  const FileContent file = readWholeFile(path_, kMaxFileSize);
  Message reason = file.reason;
  // A NUL byte in what was read marks the file as not text.
  if (file.read() && file.bytes.find('\0') != std::string::npos) reason = BMS_TR("it is not a text file");
  // A missing file returns before a problem is set, so it loads silently as empty and save() may
  // create it.
  if (file.status == FileContent::Status::Missing) return;
  if (!reason.empty()) {
    problem_ = Message(BMS_TR("%1: the defaults are used and nothing is saved to it."), unusableFileText(path_, reason));
    return;
  }
  parse(file.bytes);
}

// Lines are split at LF with one trailing CR dropped. Text ending in LF adds no empty last line:
// "a\n" is one line and "a\n\n" is two. Lines before any header belong to the section "".
void PrivateProfile::parse(std::string_view text) {
  lines_.clear();
  byteOrderMark_ = text.starts_with(kByteOrderMark);
  if (byteOrderMark_) text.remove_prefix(kByteOrderMark.size());
  std::string section;
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    std::string_view raw = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

    Line line{std::string(raw), {}, {}, false};
    const std::string_view body = trim(raw);
    if (body.starts_with('[')) {
      const std::size_t close = body.find(']');
      // The name runs to the first ']', or to the line's end without one, and is trimmed: "[ Comm
      // ]" and "[Comm" both give "Comm".
      section = std::string(trim(body.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
      line.header = true;
      line.section = section;
    } else if (!body.starts_with(';')) {
      const std::size_t eq = body.find('=');
      // An '=' at the start of the trimmed text (as in " =x") makes no key line, and neither does
      // a line without '='. Such lines keep only their raw text.
      if (eq != std::string_view::npos && eq > 0) {
        line.section = section;
        line.key = std::string(trim(body.substr(0, eq)));
      }
    }
    lines_.push_back(std::move(line));
  }
}

std::string PrivateProfile::serialise() const {
  // A mark the file started with is written back: otherwise text after it that looks like a mark
  // would be taken for one on the next read.
  std::string out(byteOrderMark_ ? kByteOrderMark : std::string_view{});
  // Every line, the last included, is written with CR LF, so a file without a final line end gains
  // one.
  for (const Line& line : lines_) {
    out += line.raw;
    out += "\r\n";
  }
  return out;
}

bool PrivateProfile::save() const {
  // A file that exists but could not be used is never overwritten with defaults.
  if (problem_) return false;
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  const std::string text = serialise();
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  // The fail check after close() also catches errors from the write itself.
  return !out.fail();
}

const PrivateProfile::Line* PrivateProfile::find(std::string_view section, std::string_view key) const {
  for (const Line& line : lines_)
    if (!line.header && !line.key.empty() && sameName(line.section, section) && sameName(line.key, key)) return &line;
  return nullptr;
}

std::optional<std::string> PrivateProfile::value(std::string_view section, std::string_view key) const {
  const Line* line = find(section, key);
  if (!line) return std::nullopt;
  // The value starts after the first '=' of the line, so "k=a=b" gives "a=b".
  std::string_view v = trim(std::string_view(line->raw).substr(line->raw.find('=') + 1));
  // The profile functions drop one pair of enclosing quotes.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return std::string(v);
}

std::string PrivateProfile::readString(std::string_view section, std::string_view key, std::string_view fallback,
                                       std::size_t maxChars) const {
  std::string v = value(section, key).value_or(std::string(fallback));
  // The cut counts bytes of the string, and it applies to the fallback as well.
  if (v.size() > maxChars) v.resize(maxChars);
  return v;
}

long long PrivateProfile::readInt(std::string_view section, std::string_view key, long long fallback) const {
  const auto v = value(section, key);
  if (!v) return fallback;
  // "12 ms" gives 12; a value with no leading number gives the fallback.
  return leadingInteger(*v).value_or(fallback);
}

void PrivateProfile::write(std::string_view section, std::string_view key, std::string_view value) {
  const std::string raw = std::string(key) + "=" + std::string(value);
  for (Line& line : lines_) {
    if (!line.header && !line.key.empty() && sameName(line.section, section) && sameName(line.key, key)) {
      // The whole line is replaced, so the key takes the spelling given here and the old blanks
      // and quotes are lost.
      line.raw = raw;
      return;
    }
  }
  // Append after the section's last line, or add the section at the end.
  auto last = lines_.end();
  for (auto it = lines_.begin(); it != lines_.end(); ++it)
    if (sameName(it->section, section) && (it->header || !it->key.empty())) last = it;
  Line line{raw, std::string(section), std::string(key), false};
  if (last == lines_.end()) {
    // A new section is added under the name as given, after every existing line.
    lines_.push_back({"[" + std::string(section) + "]", std::string(section), {}, true});
    lines_.push_back(std::move(line));
  } else {
    lines_.insert(std::next(last), std::move(line));
  }
}

} // namespace bms::link
