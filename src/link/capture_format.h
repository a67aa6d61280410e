#pragma once
// Lines of a frame capture file. The first line describes the capture:
//   {"capture":"frames","port":"/dev/ttyUSB0","baud":9600,"version":"1.0.7","start":"2026-12-13 21:40:05","part":0}
// then one line per chunk of bytes, in the order they passed the port:
//   {"us":1523044,"dir":"rx","hex":"0100290192..."}
// "us" counts microseconds since the start of the capture, "dir" is "tx" for what the program sent
// and "rx" for what it received, exactly as the port delivered it (a frame may span several lines,
// a line may hold several frames or damaged bytes).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bms::link {

enum class CaptureDirection { Sent, Received };

struct CaptureHeader {
  std::string port;
  int baud = 0;
  std::string version;
  std::string start; // "2026-12-13 21:40:05"
  int part = 0;      // 0 for the first file, 1.. for the files it rotated into
};

struct CaptureChunk {
  std::int64_t micros = 0;
  CaptureDirection direction = CaptureDirection::Received;
  std::vector<std::uint8_t> bytes;
};

// Without a line end.
std::string captureHeaderLine(const CaptureHeader& header);
std::string captureChunkLine(const CaptureChunk& chunk);

// Nothing for a line that is not a header (or a chunk) line.
std::optional<CaptureHeader> parseCaptureHeader(std::string_view line);
std::optional<CaptureChunk> parseCaptureChunk(std::string_view line);

// "tx" / "rx".
std::string_view directionText(CaptureDirection direction);

} // namespace bms::link
