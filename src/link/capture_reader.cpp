/*
 * Reads part 0, then parts 1, 2 and so on, until one is missing. It gathers every chunk into one
 * list and keeps only part 0's header. An unreadable file, a missing header or a bad line ends the
 * read with a message, and no partial capture is returned.
 */
#include "link/capture_reader.h"

#include <fstream>

#include "link/frame_capture.h"

namespace bms::link {

std::variant<Capture, std::string> readCapture(const std::filesystem::path& file) {
  Capture capture;
  for (int part = 0;; ++part) {
    const std::filesystem::path path = FrameCapture::partPath(file, part);
    std::error_code ec;
    // Only part 0 must exist. The first missing later part stops the loop.
    if (part > 0 && !std::filesystem::is_regular_file(path, ec)) break;
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read the capture " + path.string();
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      // Drops a trailing CR so that files with CRLF line ends read the same.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (number == 1) {
        const auto header = parseCaptureHeader(line);
        if (!header) return path.string() + " is not a frame capture (no header line)";
        if (part == 0) capture.header = *header;
        continue;
      }
      if (line.empty()) continue;
      auto chunk = parseCaptureChunk(line);
      if (!chunk) return path.string() + " line " + std::to_string(number) + " is not a frame line";
      capture.chunks.push_back(std::move(*chunk));
    }
    // A part with no lines at all, not even a header, is an error.
    if (number == 0) return path.string() + " is empty";
  }
  return capture;
}

} // namespace bms::link
