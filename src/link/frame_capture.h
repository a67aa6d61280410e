#pragma once
// Writes a frame capture file: the header line, then one line per chunk of bytes sent or received.
// Past `rotateBytes` the capture goes on in FILE.1, FILE.2, ... each with its own header. A chunk
// that cannot be written (disk full, file gone) stops the capture: what was written stays whole
// lines, and failure() says why. Nothing here ever stops the line it records.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "link/capture_format.h"

namespace bms::link {

class FrameCapture {
public:
  static constexpr std::uint64_t kDefaultRotateBytes = 64ull * 1024 * 1024;

  FrameCapture(std::filesystem::path file, CaptureHeader header, std::uint64_t rotateBytes = kDefaultRotateBytes);
  ~FrameCapture();
  FrameCapture(const FrameCapture&) = delete;
  FrameCapture& operator=(const FrameCapture&) = delete;

  // Creates the file and writes the header; an error text when it cannot.
  std::optional<std::string> start();
  // Appends one chunk; false when the capture is not running (stopped, failed, never started).
  bool record(std::int64_t micros, CaptureDirection direction, std::span<const std::uint8_t> bytes);
  void stop();

  bool running() const { return file_ != nullptr; }
  const std::optional<std::string>& failure() const { return failure_; }
  const std::filesystem::path& path() const { return path_; }
  // Bytes written into all its parts so far.
  std::uint64_t totalBytes() const { return total_; }

  // FILE for part 0, FILE.N after N rotations.
  static std::filesystem::path partPath(const std::filesystem::path& file, int part);

private:
  bool openPart(int part);
  bool writeLine(const std::string& line);
  void fail(const std::string& why);

  std::filesystem::path path_;
  CaptureHeader header_;
  std::uint64_t rotateBytes_;
  std::FILE* file_ = nullptr;
  std::uint64_t written_ = 0; // bytes of whole lines in the current part
  std::uint64_t total_ = 0;
  std::optional<std::string> failure_;
};

} // namespace bms::link
