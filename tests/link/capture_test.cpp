// Frame capture files: their lines, rotation, a disk that fills up, and a capture played back as a
// line delivering what was received as it came.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "link/capture_reader.h"
#include "link/capturing_port.h"
#include "link/frame.h"
#include "link/frame_validator.h"
#include "link/receiver.h"
#include "link/replay_port.h"
#include "support/temp_dir.h"

namespace bms::link {
namespace {

using test::TempDir;

// Reads the whole file in binary mode, so line ends come back byte for byte.
std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A line that accepts everything and remembers it.
struct RecordingLine : SerialPort {
  // Returning no message counts as a successful open.
  std::optional<bms::link::Message> open(const std::string&, int) override { return std::nullopt; }
  void close() override {}
  // Appends every byte and always reports success, so a test can compare what the line got with
  // what was sent.
  bool write(std::span<const std::uint8_t> bytes) override {
    written.insert(written.end(), bytes.begin(), bytes.end());
    return true;
  }
  Bytes written;
};

TEST(CaptureFormat, LinesReadBackAsWritten) {
  // The port name holds backslashes, quotes and a tab, so reading it back tests escaping in the
  // header line.
  const CaptureHeader header{"C:\\ports\\\"odd\" name\t1", 115200, "1.0.7", "2026-12-13 21:40:05", 3};
  const auto h = parseCaptureHeader(captureHeaderLine(header));
  ASSERT_TRUE(h);
  EXPECT_EQ(h->port, header.port);
  EXPECT_EQ(h->baud, header.baud);
  EXPECT_EQ(h->version, header.version);
  EXPECT_EQ(h->start, header.start);
  EXPECT_EQ(h->part, header.part);

  // One chunk is at time 0 and one well past the 32-bit range, one per direction, with 0x00 and
  // 0xFF among the bytes.
  for (const CaptureChunk& chunk : {CaptureChunk{0, CaptureDirection::Sent, {0x01, 0x00, 0x08, 0x01, 0x03, 0x55, 0xAA, 0x0C}},
                                    CaptureChunk{9'876'543'210, CaptureDirection::Received, {0xFF, 0x00, 0x7F}}}) {
    const auto c = parseCaptureChunk(captureChunkLine(chunk));
    ASSERT_TRUE(c) << captureChunkLine(chunk);
    EXPECT_EQ(c->micros, chunk.micros);
    EXPECT_EQ(c->direction, chunk.direction);
    EXPECT_EQ(c->bytes, chunk.bytes);
  }
  // Each bad text must be refused both as a chunk and as a header: empty text, an empty object, an
  // odd count of hex digits, an unknown direction, a non-numeric time, a non-hex digit, and a
  // header of another kind.
  for (const char* bad : {"", "{}", R"({"us":1,"dir":"rx","hex":"0"})", R"({"us":1,"dir":"up","hex":"00"})",
                          R"({"us":x,"dir":"rx","hex":"00"})", R"({"us":1,"dir":"rx","hex":"0G"})",
                          R"({"capture":"other"})"}) {
    EXPECT_FALSE(parseCaptureChunk(bad)) << bad;
    EXPECT_FALSE(parseCaptureHeader(bad)) << bad;
  }
}

TEST(FrameCapture, RotatesIntoNumberedPartsThatReadBackInOrder) {
  TempDir dir;
  const auto file = dir.path() / "run.capture";
  // Each part file must stay at or under this many bytes.
  constexpr std::uint64_t kRotate = 400;
  FrameCapture capture(file, {"SIM", 9600, "1", "2026-12-13 21:40:05"}, kRotate);
  // A falsy result from start means the capture began.
  ASSERT_FALSE(capture.start());
  std::vector<CaptureChunk> chunks;
  for (int i = 0; i < 40; ++i) {
    // Chunk i is at i*1000, is Sent when i % 3 == 0, and holds 1 + i % 7 bytes of value i. For
    // example, i = 10 gives Received with 4 bytes of 0x0A.
    CaptureChunk c{i * 1000, i % 3 == 0 ? CaptureDirection::Sent : CaptureDirection::Received,
                   Bytes(static_cast<std::size_t>(1 + i % 7), static_cast<std::uint8_t>(i))};
    ASSERT_TRUE(capture.record(c.micros, c.direction, c.bytes));
    chunks.push_back(c);
  }
  capture.stop();

  int parts = 0;
  // Parts are numbered from 0 and found by probing until a number has no file. Each part begins
  // with a header line carrying its own number.
  for (; std::filesystem::exists(FrameCapture::partPath(file, parts)); ++parts) {
    const auto p = FrameCapture::partPath(file, parts);
    EXPECT_LE(std::filesystem::file_size(p), kRotate) << p;
    const std::string text = readAll(p);
    const auto header = parseCaptureHeader(text.substr(0, text.find('\n')));
    ASSERT_TRUE(header) << p;
    EXPECT_EQ(header->part, parts);
  }
  // More than two parts shows the capture rotated more than once.
  EXPECT_GT(parts, 2);
  // Reading the base name joins the parts in order. A failure gives an error string instead of a
  // Capture.
  const auto read = readCapture(file);
  ASSERT_TRUE(std::holds_alternative<Capture>(read)) << std::get<std::string>(read);
  const Capture& back = std::get<Capture>(read);
  EXPECT_EQ(back.header.port, "SIM");
  ASSERT_EQ(back.chunks.size(), chunks.size());
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_EQ(back.chunks[i].micros, chunks[i].micros);
    EXPECT_EQ(back.chunks[i].direction, chunks[i].direction);
    EXPECT_EQ(back.chunks[i].bytes, chunks[i].bytes);
  }
}

// The next part lands on a full disk: the capture stops once, says so, and leaves whole lines; the
// line under it goes on carrying every byte.
TEST(FrameCapture, FullDiskStopsTheCaptureNotTheLine) {
  // Writes to /dev/full fail because the device is full, which stands in for a full disk.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  TempDir dir;
  const auto file = dir.path() / "run.capture";
  // Part 1 points at /dev/full, so part 0 is written normally and the first rotation fails.
  std::filesystem::create_symlink("/dev/full", FrameCapture::partPath(file, 1));
  RecordingLine line;
  std::int64_t now = 0;
  // The capture clock reads `now`, which the loop advances by 10'000 per exchange.
  CapturingPort port(line, [&] { return now; });
  std::vector<std::string> messages;
  port.onCaptureStopped = [&](const std::string& m) { messages.push_back(m); };
  ASSERT_FALSE(port.startCapture(file, {"SIM", 9600, "1", "x"}, 300));

  const Bytes request = bareQuery(1, 0x03);
  // 30 writes and 30 receptions could give 60 chunks. Because the capture stops at the failed
  // rotation, the file keeps at least 1 and fewer than 60.
  for (int i = 0; i < 30; ++i) {
    now += 10'000;
    EXPECT_TRUE(port.write(request));
    port.received(request);
  }
  // The line still got all 30 requests after the capture stopped.
  EXPECT_EQ(line.written.size(), request.size() * 30);
  EXPECT_FALSE(port.capturing());
  // Exactly one stop message, even though recording kept being tried.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Frame capture stopped: cannot write"), std::string::npos) << messages[0];

  const std::string text = readAll(file);
  ASSERT_FALSE(text.empty());
  // A final newline means the last line in the file is complete.
  EXPECT_EQ(text.back(), '\n');
  const auto read = readCapture(file);
  ASSERT_TRUE(std::holds_alternative<Capture>(read)) << std::get<std::string>(read);
  const Capture& kept = std::get<Capture>(read);
  EXPECT_GT(kept.chunks.size(), 0u);
  EXPECT_LT(kept.chunks.size(), 60u);
  for (const CaptureChunk& c : kept.chunks) EXPECT_EQ(c.bytes, request);
}

struct Fed {
  Bytes bytes;
  CaptureDirection direction;
};

// What a receiver makes of chunks: each frame with its validation as an answer from address 1.
std::vector<std::pair<Bytes, int>> framesOf(const std::vector<Bytes>& chunks) {
  std::vector<std::pair<Bytes, int>> frames;
  // Called once for each frame the receiver finds. The frame is copied and validated as coming
  // from address 1.
  Receiver receiver([&](std::span<const std::uint8_t> f) {
    frames.emplace_back(Bytes(f.begin(), f.end()), validate(f, ValidationContext{1, 1, true}).result);
  });
  std::int64_t ms = 0;
  // Each chunk arrives 5 later than the one before, so every call gives the receiver the same
  // timing.
  for (const Bytes& c : chunks) receiver.receive(c, ms += 5);
  return frames;
}

// A stream with split and damaged answers, recorded and played back at either speed, reaches the
// receiver in the same chunks and so gives the same frames and results.
TEST(ReplayPort, SplitAndDamagedAnswersReplayToTheSameReceiverResults) {
  const Bytes answer = buildResponse(1, 0x81, 0, {});
  // Flipping bit 0x40 of byte 20 damages the frame's checksum. The next answer is split after byte
  // 9.
  Bytes damaged = buildResponse(1, 0x83, 0, Bytes(74, 0x11));
  damaged[20] ^= 0x40;
  const Bytes second = buildResponse(1, 0x86, 0, Bytes(30, 0x22));
  // Each entry is a request and the chunks received after it on site. The second exchange gets
  // three stray bytes before the damaged answer, and the fourth gets nothing.
  const std::vector<std::pair<Bytes, std::vector<Bytes>>> exchanges = {
      {bareQuery(1, 0x01), {Bytes(answer.begin(), answer.begin() + 3), Bytes(answer.begin() + 3, answer.end())}},
      {bareQuery(1, 0x03), {Bytes{0x55, 0xAA, 0x00}, damaged}},
      {bareQuery(1, 0x06), {Bytes(second.begin(), second.begin() + 9), Bytes(second.begin() + 9, second.end())}},
      {bareQuery(1, 0x06), {}}, // no answer on site
      {bareQuery(1, 0x06), {second}},
  };
  TempDir dir;
  const auto file = dir.path() / "site.capture";
  RecordingLine line;
  std::int64_t now = 0;
  std::vector<Bytes> onSite;
  {
    CapturingPort port(line, [&] { return now; });
    ASSERT_FALSE(port.startCapture(file, {"/dev/ttyUSB0", 9600, "1", "x"}, FrameCapture::kDefaultRotateBytes));
    for (const auto& [request, chunks] : exchanges) {
      // 3'000 passes before each request and 7'000 before each received chunk, so recorded times
      // differ between chunks.
      now += 3'000;
      port.write(request);
      for (const Bytes& c : chunks) {
        now += 7'000;
        port.received(c);
        onSite.push_back(c);
      }
    }
  }
  const auto expected = framesOf(onSite);
  ASSERT_EQ(expected.size(), 3u) << "the test stream holds two good answers and one damaged one";

  // Speed 0 means as fast as asked; 1 and 50 follow the recorded times, scaled.
  for (const double speed : {0.0, 1.0, 50.0}) {
    ReplayPort replay;
    std::int64_t ms = 0;
    replay.clock = [&] { return ms; };
    replay.speed = speed;
    std::vector<Bytes> delivered;
    replay.onReceive = [&](std::span<const std::uint8_t> b) { delivered.emplace_back(b.begin(), b.end()); };
    // The "replay:" prefix and the file path open the capture. A falsy result means it opened.
    ASSERT_FALSE(replay.open("replay:" + file.string(), 9600)) << speed;
    EXPECT_EQ(replay.header().port, "/dev/ttyUSB0");
    for (const auto& [request, chunks] : exchanges) {
      const std::size_t before = delivered.size();
      EXPECT_TRUE(replay.write(request));
      // 100 pump steps of 1 ms after each request.
      for (int step = 0; step < 100; ++step) replay.pump(ms += 1);
      // As fast as asked, each request gets just what came after it on site.
      if (speed == 0) {
        EXPECT_EQ(delivered.size() - before, chunks.size()) << "speed 0";
      }
    }
    // At every speed the same chunks arrive in the same order, so the receiver finds the same
    // frames and results.
    EXPECT_EQ(delivered, onSite) << speed;
    EXPECT_EQ(framesOf(delivered), expected) << speed;
    EXPECT_EQ(replay.writes(), exchanges.size());
    // All five requests have the same size as bareQuery(1, 0x06) because the bare query's size
    // doesn't depend on its second argument.
    EXPECT_EQ(replay.bytesWritten(), exchanges.size() * bareQuery(1, 0x06).size());
    // Five writes match the five recorded requests. Only a sixth write, one beyond what was
    // recorded, finishes the replay.
    EXPECT_FALSE(replay.finished()) << "it has not been asked more than it holds";
    replay.write(bareQuery(1, 0x06));
    EXPECT_TRUE(replay.finished());
  }
}

TEST(ReplayPort, RecordedTimeIsKeptAndScaledBySpeed) {
  TempDir dir;
  const auto file = dir.path() / "timed.capture";
  {
    // Closing the capture at the end of this block writes two received bytes at 500'000 and
    // 2'000'000.
    FrameCapture capture(file, {"SIM", 9600, "1", "x"});
    ASSERT_FALSE(capture.start());
    capture.record(500'000, CaptureDirection::Received, Bytes{1});
    capture.record(2'000'000, CaptureDirection::Received, Bytes{2});
  }
  // At speed 1 the bytes arrive at 500 and 2000 ms. At speed 4 the times are divided by 4, giving
  // 125 and 500.
  for (const auto& [speed, firstMs, secondMs] : std::vector<std::tuple<double, int, int>>{{1.0, 500, 2000}, {4.0, 125, 500}}) {
    ReplayPort replay;
    std::int64_t ms = 1'000'000; // the replay's time starts at open, whatever the clock reads
    replay.clock = [&] { return ms; };
    replay.speed = speed;
    std::map<int, std::int64_t> arrivedAt;
    // Each byte's arrival time is recorded relative to the open.
    replay.onReceive = [&](std::span<const std::uint8_t> b) { arrivedAt[b[0]] = ms - 1'000'000; };
    ASSERT_FALSE(replay.open("replay:" + file.string(), 9600));
    // Pumps 2501 steps, which covers the latest arrival at either speed.
    for (int i = 0; i <= 2500; ++i, ++ms) replay.pump(ms);
    EXPECT_EQ(arrivedAt[1], firstMs) << speed;
    EXPECT_EQ(arrivedAt[2], secondMs) << speed;
  }
}

TEST(ReplayPort, OpenSaysWhatIsWrongWithTheFile) {
  TempDir dir;
  std::ofstream(dir.path() / "notes.txt") << "hello\n";
  // The second line of the torn file is cut off partway through a chunk.
  std::ofstream(dir.path() / "torn.capture") << captureHeaderLine({"SIM", 9600, "1", "x"}) << "\n{\"us\":1,\"dir\":\"rx\",\"he\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"missing", "cannot read the capture"},
      {"notes.txt", "is not a frame capture"},
      {"torn.capture", "line 2 is not a frame line"},
  };
  for (const auto& [name, text] : cases) {
    ReplayPort replay;
    const auto error = replay.open("replay:" + (dir.path() / name).string(), 9600);
    ASSERT_TRUE(error) << name;
    EXPECT_NE(error->text().find(text), std::string::npos) << *error;
    // A failed open leaves the port closed.
    EXPECT_FALSE(replay.isOpen());
  }
}

} // namespace
} // namespace bms::link
