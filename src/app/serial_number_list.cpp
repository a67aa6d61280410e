/*
 * Keeps up to 64 serial-number strings, 1-based, and maps them to a two-column grid of 32 rows.
 * `load` and `store` move them to and from the SequenceNum section of a private profile. `load`
 * clears the list and then reads as many entries as TotalNum allows. `store` writes all 64 keys
 * and sets TotalNum to the highest used entry.
 */
#include "app/serial_number_list.h"

#include <algorithm>
#include <cstdint>

namespace bms::app {

namespace {

const std::string kEmpty;

// Cuts UTF-8 text to at most `bytes` bytes without splitting a character.
std::string cutUtf8(std::string text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// A value must stay on its own line of the file.
std::string oneLine(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return text;
}

std::string entryKey(std::size_t n) { return std::string(SerialNumberList::kEntryKey) + std::to_string(n); }

} // namespace

const std::string& SerialNumberList::entry(std::size_t n) const {
  // Out-of-range reads return a shared empty string by reference, never a new object.
  return n >= 1 && n <= kEntries ? entries_[n - 1] : kEmpty;
}

void SerialNumberList::set(std::size_t n, std::string text) {
  if (n >= 1 && n <= kEntries) entries_[n - 1] = std::move(text);
}

const std::string& SerialNumberList::cell(std::size_t column, std::size_t row) const {
  if (row >= kRows) return kEmpty;
  // Example: column 1, row 0 gives 1*32 + 0 + 1 = entry 33. Columns from 2 on fall past 64 and
  // read empty.
  return entry(column * kRows + row + 1);
}

std::size_t SerialNumberList::count() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const std::string& e) { return !e.empty(); }));
}

std::size_t SerialNumberList::highestUsed() const {
  const auto last = std::find_if(entries_.rbegin(), entries_.rend(), [](const std::string& e) { return !e.empty(); });
  // The distance from `rend` is the 1-based index of the last non-empty entry. With entries 1 and
  // 5 set it gives 5; with all empty, `last` equals `rend` and the result is 0.
  return static_cast<std::size_t>(entries_.rend() - last);
}

void SerialNumberList::clear() {
  for (std::string& e : entries_) e.clear();
}

std::size_t SerialNumberList::totalFromFile(long long totalNum) {
  // Only the low 8 bits count. For example, 300 gives 44, 256 gives 0 and so 256, and -1 gives
  // 255; `load` then caps the count at 64.
  const auto count = static_cast<std::uint8_t>(static_cast<unsigned long long>(totalNum) & 0xFF);
  return count == 0 ? 256 : count;
}

void SerialNumberList::load(const link::PrivateProfile& profile) {
  clear();
  const std::size_t total = totalFromFile(profile.readInt(kSection, kTotalKey, 1));
  const std::size_t last = std::min(total, kEntries);
  for (std::size_t n = 1; n <= last; ++n) entries_[n - 1] = cutUtf8(profile.readString(kSection, entryKey(n), ""), kMaxChars);
}

void SerialNumberList::store(link::PrivateProfile& profile) const {
  // All 64 keys are written, so entries emptied since loading overwrite their old values in the
  // file.
  for (std::size_t n = 1; n <= kEntries; ++n) profile.write(kSection, entryKey(n), oneLine(entries_[n - 1]));
  profile.write(kSection, kTotalKey, std::to_string(highestUsed()));
}

} // namespace bms::app
