#include "cli/record_json_line.h"

#include <QString>
#include <algorithm>
#include <array>
#include <charconv>
#include <utility>
#include <vector>

#include "cli/command_support.h"
#include "telemetry/module_table.h"

namespace bms::cli {

namespace {

// As QJsonDocument escapes a string: quote and backslash, the named control characters, the other
// ones below 0x20 as \u00XX; everything else as UTF-8 (text that is not UTF-8 reads as U+FFFD).
void appendString(std::string& out, std::string_view text) {
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
  });
  if (plain) { // the usual serial number and time: nothing to escape
    out += '"';
    out += text;
    out += '"';
    return;
  }
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  std::string repaired;
  if (!ascii) repaired = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdString();
  out += '"';
  for (const char c : ascii ? text : std::string_view(repaired)) {
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\b': out += "\\b"; break;
    case '\f': out += "\\f"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default:
      if (static_cast<unsigned char>(c) < 0x20) {
        static constexpr char kHex[] = "0123456789abcdef";
        out += "\\u00";
        out += kHex[(c >> 4) & 0xf];
        out += kHex[c & 0xf];
      } else {
        out += c;
      }
    }
  }
  out += '"';
}

void appendNumber(std::string& out, std::int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// What comes after the 37 values in a line.
enum Extra : std::size_t { kSerial = telemetry::kModuleValues, kAddress, kRecordTime };

// A member of the line: its key written out with what goes before it ('{' or ',') and after it (':'),
// and where its value comes from (a value's index, or an Extra).
struct Member {
  std::string opening;
  std::size_t source;
};

// The members in the order QJsonObject keeps them: by key, byte for byte (the keys are ASCII). The
// same for every line, so sorted once.
std::vector<Member> memberOrder(bool withSerial) {
  std::vector<std::pair<std::string_view, std::size_t>> keys;
  for (std::size_t i = 0; i < telemetry::kModuleValues; ++i) keys.emplace_back(telemetryKeys()[i], i);
  if (withSerial) keys.emplace_back("SerialNO", kSerial);
  keys.emplace_back("address", kAddress);
  keys.emplace_back("RecordTime", kRecordTime);
  std::sort(keys.begin(), keys.end());
  std::vector<Member> members;
  for (const auto& [key, source] : keys) {
    std::string opening(members.empty() ? "{" : ",");
    appendString(opening, key);
    opening += ':';
    members.push_back({std::move(opening), source});
  }
  return members;
}

} // namespace

std::string recordJsonLine(const telemetry::TelemetryRecord& record, bool withSerial, int address,
                           std::string_view recordTime) {
  static const std::vector<Member> withSerialNumber = memberOrder(true);
  static const std::vector<Member> withoutSerialNumber = memberOrder(false);
  const auto entries = telemetry::moduleEntries(record);

  std::string line;
  line.reserve(512);
  for (const Member& m : withSerial ? withSerialNumber : withoutSerialNumber) {
    line += m.opening;
    switch (m.source) {
    case kSerial: appendString(line, record.serial); break;
    case kAddress: appendNumber(line, address); break;
    case kRecordTime: appendString(line, recordTime); break;
    default:
      appendNumber(line, telemetry::entryIsSigned(m.source) ? std::int64_t{entries[m.source]}
                                                            : std::int64_t{static_cast<std::uint32_t>(entries[m.source])});
    }
  }
  line += '}';
  return line;
}

} // namespace bms::cli
