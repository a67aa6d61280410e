#pragma once
// INI files in the format of the Windows private-profile functions: "[section]" lines and
// "key=value" lines, names compared without regard to case, blanks around names and values ignored,
// no quoting added on write. A file written by those functions loads unchanged, and unrelated lines,
// comments and order survive a write.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/message.h"

namespace bms::link {

class PrivateProfile {
public:
  PrivateProfile() = default;
  explicit PrivateProfile(std::filesystem::path path) : path_(std::move(path)) { reload(); }

  // Settings files are a few kB; one past this is not loaded.
  static constexpr std::size_t kMaxFileSize = 1024 * 1024;

  // Reads the file again. A missing file is an empty profile; so is one that is a folder, cannot be
  // read, is not text or is past kMaxFileSize, and problem() then says so.
  void reload();
  // Writes the whole profile with CR LF line ends; false when the file cannot be written. A file
  // that could not be read is never written over.
  bool save() const;

  // The message for the user when the file exists but could not be used: its values are the defaults.
  const std::optional<Message>& problem() const { return problem_; }

  void parse(std::string_view text);
  std::string serialise() const;

  std::optional<std::string> value(std::string_view section, std::string_view key) const;
  // Like the profile-string function: the value cut to `maxChars` characters, or the default.
  std::string readString(std::string_view section, std::string_view key, std::string_view fallback,
                         std::size_t maxChars = std::string::npos) const;
  // Leading decimal number of the value; the default when the key is missing or holds no number.
  long long readInt(std::string_view section, std::string_view key, long long fallback) const;

  void write(std::string_view section, std::string_view key, std::string_view value);

  const std::filesystem::path& path() const { return path_; }

private:
  struct Line {
    std::string raw;     // as read, without its line end
    std::string section; // section it belongs to (for key lines and the header itself)
    std::string key;     // empty unless this is a key line
    bool header = false;
  };
  const Line* find(std::string_view section, std::string_view key) const;

  std::filesystem::path path_;
  static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF"; // UTF-8, as editors may add it

  std::vector<Line> lines_;
  bool byteOrderMark_ = false;
  std::optional<Message> problem_;
};

// Number at the start of a text (optional sign, decimal digits, blanks before); nothing otherwise.
std::optional<long long> leadingInteger(std::string_view text);
// The whole text as a decimal integer (blanks around allowed); nothing otherwise.
std::optional<long long> wholeInteger(std::string_view text);
// The whole text as a decimal integer of 32 bits (signed): a number beyond that range is no more an
// integer than "abc" is, so the callers' fall-backs apply instead of a wrapped value.
std::optional<std::int32_t> integer32(std::string_view text);

} // namespace bms::link
