/*
 * Converts coefficient values to and from the tab-separated .kb text and moves that text through
 * files, including timestamped backups that do not replace an earlier file. Gains and offsets are
 * told apart by position through isOffsetPosition, so both formatting and parsing depend on the
 * caller's layout. writeKbFile and writeBackup go through formatKb; readKbFile goes through
 * parseKb.
 */
#include "calibration/kb_file.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>

#include "calibration/calibration_grids.h"
#include "link/file_read.h"

namespace bms::calibration {

std::string formatKb(const std::vector<long long>& values, Layout layout) {
  std::string text;
  const std::size_t count = valueCount(layout);
  // Stops at the shorter of the layout's count and `values`; writeKbFile refuses short vectors
  // before getting here.
  for (std::size_t i = 0; i < count && i < values.size(); ++i) {
    const long long v = values[i];
    // Offsets keep their low 32 bits read as signed. Gains keep their low 16 bits unsigned, so −3
    // is written as 65533 and 70000 as 4464.
    if (isOffsetPosition(i, layout))
      text += std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long long>(v))));
    else
      text += std::to_string(static_cast<std::uint16_t>(static_cast<unsigned long long>(v) & 0xFFFF));
    // Every value, the last included, is followed by a tab before the closing CR LF.
    text += '\t';
  }
  text += "\r\n";
  return text;
}

std::optional<std::vector<long long>> parseKb(std::string_view text, Layout layout) {
  const std::size_t count = valueCount(layout);
  std::vector<long long> values;
  values.reserve(count);
  std::size_t at = 0;
  while (values.size() < count) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    std::size_t end = at;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    if (end == at) return std::nullopt; // ran out of values
    std::string_view word = text.substr(at, end - at);
    // A leading '+' is taken as the grids take it.
    if (word.size() > 1 && word[0] == '+' && std::isdigit(static_cast<unsigned char>(word[1]))) word.remove_prefix(1);
    long long v = 0;
    const auto [stop, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc{} || stop != word.data() + word.size()) return std::nullopt;
    const bool offset = isOffsetPosition(values.size(), layout);
    // Gains may span −65535..65535 before the wrap below, while offsets must fit a signed 32-bit
    // number, so 2147483648 fails.
    const long long low = offset ? std::numeric_limits<std::int32_t>::min() : -0xFFFF;
    const long long high = offset ? std::numeric_limits<std::int32_t>::max() : 0xFFFF;
    if (v < low || v > high) return std::nullopt;
    // A gain is read as an unsigned 16-bit number: a minus sign wraps it (-3 reads as 65533).
    values.push_back(offset ? v : static_cast<long long>(static_cast<std::uint16_t>(static_cast<unsigned long long>(v) & 0xFFFF)));
    at = end;
  }
  return values;
}

bool writeKbFile(const std::filesystem::path& path, const std::vector<long long>& values, Layout layout) {
  if (values.size() < valueCount(layout)) return false;
  // Binary mode keeps the CR LF from being translated.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << formatKb(values, layout);
  // Closing flushes the text first, so a failed write shows in the stream state checked next.
  out.close();
  return static_cast<bool>(out);
}

std::optional<std::vector<long long>> readKbFile(const std::filesystem::path& path, Layout layout) {
  const link::FileContent file = link::readWholeFile(path, kMaxKbFileSize);
  if (!file.read()) return std::nullopt;
  return parseKb(file.bytes, layout);
}

std::string backupFileName(int address, const link::DateTime& t) {
  char name[64];
  std::snprintf(name, sizeof name, "Backup_A%03d_%04d-%02d-%02d_%02d-%02d-%02d.kb", address, t.year, t.month, t.day,
                t.hour, t.minute, t.second);
  return name;
}

std::optional<std::filesystem::path> writeBackup(const std::filesystem::path& folder, int address,
                                                 const link::DateTime& time, const CoefficientBlock& block,
                                                 Layout layout) {
  std::error_code ec;
  // A failure here is left for the file write to report.
  std::filesystem::create_directories(folder, ec);
  const std::string name = backupFileName(address, time);
  std::filesystem::path path = folder / name;
  // A taken name is retried as name_2.kb up to name_999.kb; the three-character ".kb" is cut
  // before the number goes in.
  for (int n = 2; std::filesystem::exists(path, ec) && n < 1000; ++n)
    path = folder / (name.substr(0, name.size() - 3) + "_" + std::to_string(n) + ".kb");
  // If the last try is still taken, nothing is written.
  if (std::filesystem::exists(path, ec)) return std::nullopt;
  if (!writeKbFile(path, valuesOf(block, layout), layout)) return std::nullopt;
  return path;
}

} // namespace bms::calibration
