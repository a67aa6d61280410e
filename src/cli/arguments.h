#pragma once
// Command-line words: options "--name value" and flags "--name" anywhere, the rest positional.

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace bms::cli {

class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct Arguments {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
  std::set<std::string> flags;

  // `flagNames` take no value; every other "--name" takes the next word.
  static Arguments parse(const std::vector<std::string>& words, const std::set<std::string>& flagNames);

  bool has(const std::string& name) const { return flags.count(name) || options.count(name); }
  std::optional<std::string> option(const std::string& name) const;
  // Whole number (decimal or 0x hex) within [min, max]; throws UsageError naming the option otherwise.
  long long number(const std::string& name, long long fallback, long long min, long long max) const;
  // Rejects options not in `allowed` (flags included).
  void allowOnly(const std::set<std::string>& allowed) const;
};

// "0x83", "131" -> 131; nothing for anything else.
std::optional<long long> parseNumber(const std::string& text);

// "1-8,12" -> 1..8, 12 (each within 0..255).
std::vector<int> parseAddressList(const std::string& text);

} // namespace bms::cli
