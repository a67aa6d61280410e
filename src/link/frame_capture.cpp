/*
 * Writes capture lines to a file that rotates into numbered parts. start clears any earlier
 * failure and opens part 0 with its header. record formats each chunk, opens the next part when
 * the line would pass rotateBytes_, then appends the line. writeLine flushes every line; on an
 * error it trims the part back to its whole lines, closes it and stores the reason, after which
 * record returns false.
 */
#include "link/frame_capture.h"

#include <cerrno>
#include <cstring>

namespace bms::link {

FrameCapture::FrameCapture(std::filesystem::path file, CaptureHeader header, std::uint64_t rotateBytes)
    : path_(std::move(file)), header_(std::move(header)), rotateBytes_(rotateBytes) {}

FrameCapture::~FrameCapture() { stop(); }

std::filesystem::path FrameCapture::partPath(const std::filesystem::path& file, int part) {
  // Part 0 is the bare path; part 2 of cap.txt is cap.txt.2.
  if (part == 0) return file;
  std::filesystem::path p = file;
  p += "." + std::to_string(part);
  return p;
}

std::optional<std::string> FrameCapture::start() {
  stop();
  failure_.reset();
  header_.part = 0;
  if (!openPart(0)) return failure_;
  return std::nullopt;
}

bool FrameCapture::openPart(int part) {
  const std::filesystem::path p = partPath(path_, part);
  file_ = std::fopen(p.string().c_str(), "wb");
  if (file_ == nullptr) {
    fail("cannot create " + p.string() + " (" + std::strerror(errno) + ")");
    return false;
  }
  written_ = 0;
  header_.part = part;
  return writeLine(captureHeaderLine(header_));
}

bool FrameCapture::record(std::int64_t micros, CaptureDirection direction, std::span<const std::uint8_t> bytes) {
  // An empty chunk writes nothing and only reports whether the capture runs.
  if (file_ == nullptr || bytes.empty()) return file_ != nullptr;
  const std::string line = captureChunkLine({micros, direction, {bytes.begin(), bytes.end()}});
  // A part holds at least one chunk after its header, however long the chunk.
  if (written_ + line.size() + 1 > rotateBytes_ && written_ > captureHeaderLine(header_).size() + 1) {
    std::fclose(file_);
    file_ = nullptr;
    if (!openPart(header_.part + 1)) return false;
  }
  return writeLine(line);
}

bool FrameCapture::writeLine(const std::string& line) {
  const std::string text = line + "\n";
  errno = 0;
  // Flushing each line makes a full disk show up at the line that hit it.
  const bool ok = std::fwrite(text.data(), 1, text.size(), file_) == text.size() && std::fflush(file_) == 0;
  if (ok) {
    written_ += text.size();
    total_ += text.size();
    return true;
  }
  // When the failed call set no errno, EIO supplies the reason.
  const std::string why = std::strerror(errno != 0 ? errno : EIO);
  std::fclose(file_);
  file_ = nullptr;
  // Whatever part of the line reached the file goes again: the file ends with a whole line.
  std::error_code ec;
  const std::filesystem::path p = partPath(path_, header_.part);
  // Cutting the part back to written_ removes a partly written line.
  if (std::filesystem::is_regular_file(p, ec)) std::filesystem::resize_file(p, written_, ec);
  fail("cannot write " + p.string() + " (" + why + ")");
  return false;
}

// The reason stays available through failure() until the next start.
void FrameCapture::fail(const std::string& why) { failure_ = "Frame capture stopped: " + why; }

void FrameCapture::stop() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

} // namespace bms::link
