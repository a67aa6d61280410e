/*
 * Writes and reads the one-line records of a frame capture with small hand-made helpers instead of
 * a JSON library. The writers emit the keys in a fixed order. The readers look for "key": markers
 * anywhere in the line, so they take the keys in any order, but they expect no space around the
 * colon and no nesting. Bytes are written as upper-case hex, two digits per byte, and are read
 * back in either case.
 */
#include "link/capture_format.h"

#include <charconv>

namespace bms::link {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      out += "\\u00";
      out += kHexDigits[u >> 4];
      out += kHexDigits[u & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The text of "key":"..." in a flat object, escapes undone; nothing when absent.
std::optional<std::string> stringField(std::string_view line, std::string_view key) {
  const std::string marker = "\"" + std::string(key) + "\":\"";
  const auto at = line.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  std::string out;
  for (std::size_t i = at + marker.size(); i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') return out;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= line.size()) return std::nullopt;
    if (line[i] == 'u') {
      unsigned value = 0;
      // The four hex digits must be followed by at least one more character, the closing quote,
      // for the value to be complete.
      if (i + 4 >= line.size()) return std::nullopt;
      const auto r = std::from_chars(line.data() + i + 1, line.data() + i + 5, value, 16);
      if (r.ec != std::errc{} || value > 0x7F) return std::nullopt; // only what the writer escapes
      out += static_cast<char>(value);
      i += 4;
    } else {
      out += line[i];
    }
  }
  return std::nullopt;
}

// Reads a signed decimal number straight after the colon, and from_chars stops at the first
// non-digit, so "baud":9600, gives 9600. A space, a quote or an out-of-range value after the colon
// gives nothing.
std::optional<std::int64_t> numberField(std::string_view line, std::string_view key) {
  const std::string marker = "\"" + std::string(key) + "\":";
  const auto at = line.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  std::int64_t value = 0;
  const char* begin = line.data() + at + marker.size();
  const auto r = std::from_chars(begin, line.data() + line.size(), value);
  if (r.ec != std::errc{} || r.ptr == begin) return std::nullopt;
  return value;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

} // namespace

std::string_view directionText(CaptureDirection direction) {
  return direction == CaptureDirection::Sent ? "tx" : "rx";
}

std::string captureHeaderLine(const CaptureHeader& header) {
  // Strings go through quoted() while numbers are written bare, which is the form numberField
  // expects.
  return "{\"capture\":\"frames\",\"port\":" + quoted(header.port) + ",\"baud\":" + std::to_string(header.baud) +
         ",\"version\":" + quoted(header.version) + ",\"start\":" + quoted(header.start) +
         ",\"part\":" + std::to_string(header.part) + "}";
}

std::string captureChunkLine(const CaptureChunk& chunk) {
  // For example, bytes {0x01, 0xAB} become "01AB".
  std::string hex;
  hex.reserve(chunk.bytes.size() * 2);
  for (const std::uint8_t b : chunk.bytes) {
    hex += kHexDigits[b >> 4];
    hex += kHexDigits[b & 0xF];
  }
  return "{\"us\":" + std::to_string(chunk.micros) + ",\"dir\":\"" + std::string(directionText(chunk.direction)) +
         "\",\"hex\":\"" + hex + "\"}";
}

std::optional<CaptureHeader> parseCaptureHeader(std::string_view line) {
  // A missing field compares unequal to "frames", so a line without it is refused. The other
  // fields fall back to empty or 0 when absent.
  if (stringField(line, "capture") != "frames") return std::nullopt;
  CaptureHeader h;
  h.port = stringField(line, "port").value_or("");
  h.baud = static_cast<int>(numberField(line, "baud").value_or(0));
  h.version = stringField(line, "version").value_or("");
  h.start = stringField(line, "start").value_or("");
  h.part = static_cast<int>(numberField(line, "part").value_or(0));
  return h;
}

std::optional<CaptureChunk> parseCaptureChunk(std::string_view line) {
  const auto micros = numberField(line, "us");
  const auto direction = stringField(line, "dir");
  const auto hex = stringField(line, "hex");
  // An odd number of hex digits is refused, while an empty "hex" is accepted and yields a chunk
  // with no bytes.
  if (!micros || !direction || !hex || hex->size() % 2 != 0) return std::nullopt;
  CaptureChunk chunk;
  chunk.micros = *micros;
  if (*direction == "tx") {
    chunk.direction = CaptureDirection::Sent;
  } else if (*direction == "rx") {
    chunk.direction = CaptureDirection::Received;
  } else {
    return std::nullopt;
  }
  // Each pair is read high nibble first, so "A5" gives 0xA5 (165); any non-hex digit rejects the
  // whole line.
  for (std::size_t i = 0; i < hex->size(); i += 2) {
    const int high = hexValue((*hex)[i]), low = hexValue((*hex)[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    chunk.bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  return chunk;
}

} // namespace bms::link
