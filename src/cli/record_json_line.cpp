#include "cli/record_json_line.h"

#include <QString>
#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "cli/command_support.h"

namespace bms::cli {

namespace {

// As QJsonDocument escapes a string: quote and backslash, the named control characters, the other
// ones below 0x20 as \u00XX; everything else as UTF-8 (text that is not UTF-8 reads as U+FFFD).
void appendString(std::string& out, std::string_view text) {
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

struct Field {
  std::string_view key;
  std::int64_t number = 0;
  std::string_view text;
  bool isText = false;
};
Field number(std::string_view key, std::int64_t value) { return Field{key, value, {}, false}; }
Field text(std::string_view key, std::string_view value) { return Field{key, 0, value, true}; }

} // namespace

std::string recordJsonLine(const telemetry::TelemetryRecord& record, bool withSerial, int address,
                           std::string_view recordTime) {
  const auto entries = telemetry::moduleEntries(record);
  std::vector<Field> fields;
  fields.reserve(entries.size() + 3);
  for (std::size_t i = 0; i < entries.size(); ++i)
    fields.push_back(number(telemetryKeys()[i], telemetry::entryIsSigned(i)
                                                    ? std::int64_t{entries[i]}
                                                    : std::int64_t{static_cast<std::uint32_t>(entries[i])}));
  if (withSerial) fields.push_back(text("SerialNO", record.serial));
  fields.push_back(number("address", address));
  fields.push_back(text("RecordTime", recordTime));
  // QJsonObject keeps its keys in order; these are ASCII, so byte order is its order.
  std::sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) { return a.key < b.key; });

  std::string line;
  line.reserve(512);
  line += '{';
  for (const Field& f : fields) {
    if (line.size() > 1) line += ',';
    appendString(line, f.key);
    line += ':';
    if (f.isText)
      appendString(line, f.text);
    else
      appendNumber(line, f.number);
  }
  line += '}';
  return line;
}

} // namespace bms::cli
