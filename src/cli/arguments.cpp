/*
 * Splits command-line words into options, flags and positional words, and turns option text into
 * checked numbers and module address lists. Every malformed input ends in a UsageError that names
 * what was expected.
 */
#include "cli/arguments.h"

#include <charconv>
#include <stdexcept>

namespace bms::cli {

Arguments Arguments::parse(const std::vector<std::string>& words, const std::set<std::string>& flagNames) {
  Arguments a;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    // A bare "--" is only two characters, so it stays positional.
    if (w.size() > 2 && w.starts_with("--")) {
      const std::string name = w.substr(2);
      if (flagNames.count(name)) {
        a.flags.insert(name);
      } else {
        if (i + 1 >= words.size()) throw UsageError("option --" + name + " needs a value");
        // The next word is taken as the value even if it starts with "--", and a repeated option
        // keeps its last value.
        a.options[name] = words[++i];
      }
    } else {
      a.positional.push_back(w);
    }
  }
  return a;
}

std::optional<std::string> Arguments::option(const std::string& name) const {
  const auto it = options.find(name);
  if (it == options.end()) return std::nullopt;
  return it->second;
}

std::optional<long long> parseNumber(const std::string& text) {
  std::string_view s = text;
  int base = 10;
  if (s.starts_with("0x") || s.starts_with("0X")) {
    s.remove_prefix(2);
    base = 16;
  }
  long long v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  // Empty text, "0x" alone, trailing characters, a '+' and values outside long long all give
  // nothing.
  if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}

long long Arguments::number(const std::string& name, long long fallback, long long min, long long max) const {
  const auto text = option(name);
  // The fall-back is returned as given, without the range check.
  if (!text) return fallback;
  const auto v = parseNumber(*text);
  if (!v || *v < min || *v > max)
    throw UsageError("--" + name + " must be a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
                     ", not \"" + *text + "\"");
  return *v;
}

void Arguments::allowOnly(const std::set<std::string>& allowed) const {
  for (const auto& f : flags)
    if (!allowed.count(f)) throw UsageError("unknown option --" + f);
  for (const auto& [name, value] : options)
    if (!allowed.count(name)) throw UsageError("unknown option --" + name);
}

std::vector<int> parseAddressList(const std::string& text) {
  std::vector<int> out;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const std::size_t comma = text.find(',', pos);
    const std::string item = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    const std::size_t dash = item.find('-');
    const auto first = parseNumber(item.substr(0, dash));
    // An item without a dash is a single address; "8-1", "-5" and an empty item all fail.
    const auto last = dash == std::string::npos ? first : parseNumber(item.substr(dash + 1));
    if (!first || !last || *first < 0 || *last > 255 || *first > *last)
      throw UsageError("module list must look like 1-8,12 with addresses 0..255, not \"" + text + "\"");
    // Addresses are appended in the given order and repeats are kept, so "3,1-3" gives 3, 1, 2, 3.
    for (long long a = *first; a <= *last; ++a) out.push_back(static_cast<int>(a));
    if (comma == std::string::npos) break;
    // A trailing comma leaves pos at the text's end, so the loop reads one more, empty item and
    // fails.
    pos = comma + 1;
  }
  return out;
}

} // namespace bms::cli
