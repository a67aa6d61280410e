#pragma once
// Reads a frame capture back: the header of the first file and the chunks of it and of the parts it
// rotated into (FILE.1, FILE.2, ... while they exist).

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "link/capture_format.h"

namespace bms::link {

struct Capture {
  CaptureHeader header;
  std::vector<CaptureChunk> chunks;
};

// The capture, or an error text naming the file and the line that could not be read.
std::variant<Capture, std::string> readCapture(const std::filesystem::path& file);

} // namespace bms::link
