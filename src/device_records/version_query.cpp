/*
 * Decodes the module's version answer and keeps a small text grid in step with it. The constructor
 * labels column 0 and column 2, then registers a dispatcher handler that decodes every reply frame
 * and passes it to show. show fills columns 1 and 3 and remembers the report in last_. request
 * only sends the query, so the grid changes later, when the reply is dispatched.
 */
#include "device_records/version_query.h"

#include <cstdio>

#include "link/command_catalogue.h"
#include "link/frame.h"
#include "link/little_endian.h"
#include "link/message.h"

namespace bms::device_records {

std::string fieldText(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
  std::string text;
  // Three things end the text: reaching `width` bytes, reaching the end of the span, or reaching a
  // zero byte, whichever comes first.
  for (std::size_t i = at; i < at + width && i < bytes.size() && bytes[i] != 0; ++i) {
    const std::uint8_t b = bytes[i];
    if (b < 0x80) {
      text += static_cast<char>(b);
    } else {
      // This is the two-byte UTF-8 form: 0xE9 becomes 0xC3 0xA9.
      text += static_cast<char>(0xC0 | (b >> 6));
      text += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return text;
}

VersionReport decodeVersion(std::span<const std::uint8_t> frame) {
  const std::size_t d = link::kResponseDataOffset;
  VersionReport r;
  r.main = link::readU16(frame, d);
  r.sub = link::readU16(frame, d + 2);
  r.revision = link::readU16(frame, d + 4);
  r.year = link::readU16(frame, d + 6);
  r.month = link::byteAt(frame, d + 8);
  r.day = link::byteAt(frame, d + 9);
  r.longForm = link::lengthField(frame) != link::len::kVersionShort;
  if (r.longForm) {
    // The checksum byte is not part of the texts.
    const auto body = frame.empty() ? frame : frame.first(frame.size() - 1);
    r.hardware = fieldText(body, d + 10, kHardwareTextSize);
    r.function = fieldText(body, d + 10 + kHardwareTextSize, kFunctionTextSize);
  }
  return r;
}

std::string buildDateText(std::uint16_t year, std::uint8_t month, std::uint8_t day) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%u.%02u.%02u", unsigned{year}, unsigned{month}, unsigned{day});
  return buf;
}

VersionQuery::VersionQuery(link::LinkStack& link) : link_(link), grid_(kColumns, kRows) {
  grid_.setCell(0, 0, BMS_TR("MAIN VERSION"));
  grid_.setCell(1, 0, BMS_TR("HYP-VERSION"));
  grid_.setCell(2, 0, BMS_TR("EDIT VERSION"));
  grid_.setCell(3, 0, BMS_TR("EDIT TIME"));
  grid_.setCell(0, 2, BMS_TR("HARDWARE VERSION"));
  grid_.setCell(1, 2, BMS_TR("FUNCTION VERSION"));
  // The handler captures `this`, so this object has to outlive any dispatch of a version reply.
  link_.dispatcher.on(link::cmd::kVersionReply, [this](std::span<const std::uint8_t> frame) { show(decodeVersion(frame)); });
}

bool VersionQuery::request() { return link_.session.sendBareQuery(link::cmd::kQueryVersion); }

void VersionQuery::show(const VersionReport& r) {
  grid_.setCell(0, 1, std::to_string(r.main));
  grid_.setCell(1, 1, std::to_string(r.sub));
  grid_.setCell(2, 1, std::to_string(r.revision));
  grid_.setCell(3, 1, buildDateText(r.year, r.month, r.day));
  // A short answer empties these cells, so texts from an earlier long answer are not left
  // standing.
  grid_.setCell(0, 3, r.longForm ? r.hardware : std::string());
  grid_.setCell(1, 3, r.longForm ? r.function : std::string());
  last_ = r;
}

} // namespace bms::device_records
