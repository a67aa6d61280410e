// Receiver throughput on a mixed stream (valid frames, garbage, false markers) beside a plain
// byte-sum pass over the same buffer, a yardstick for any pass over the bytes. A checked pass
// first counts the stream's frames that were found, against those in it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "link/frame.h"
#include "link/receiver.h"

using namespace bms::link;

namespace {

struct MixedStream {
  Bytes bytes;
  std::vector<std::pair<std::size_t, std::size_t>> frames; // offset and size of every real frame
};

const MixedStream& mixedStream() {
  static const MixedStream stream = [] {
    std::mt19937 rng(42);
    MixedStream s;
    Bytes& out = s.bytes;
    const auto addFrame = [&](const Bytes& f) {
      s.frames.emplace_back(out.size(), f.size());
      out.insert(out.end(), f.begin(), f.end());
    };
    while (out.size() < (4u << 20)) {
      switch (rng() % 4) {
      case 0: { // telemetry answer
        Bytes data(96);
        for (auto& b : data) b = static_cast<std::uint8_t>(rng());
        addFrame(buildResponse(1, 0x83, 0, data));
        break;
      }
      case 1: // short answer
        addFrame(buildResponse(1, 0x81, 0));
        break;
      case 2: // garbage
        for (int i = 0, n = int(rng() % 64); i < n; ++i) out.push_back(static_cast<std::uint8_t>(rng()));
        break;
      default: // false markers with bogus lengths
        out.insert(out.end(), {0x01, std::uint8_t(rng()), std::uint8_t(rng()), 0x01, 0x83, 0x55, 0xAA, 0x55, 0xAA});
        break;
      }
    }
    return s;
  }();
  return stream;
}

struct Found {
  std::size_t frames = 0; // frames of the stream handed on
  std::size_t others = 0; // false markers whose checksum passed by chance (validation rejects them)
};

// One pass over the stream in events of `chunk` bytes, checking what is handed on.
Found findFrames(const MixedStream& s, std::size_t chunk) {
  Found found;
  std::size_t next = 0;
  Receiver receiver([&](std::span<const std::uint8_t> f) {
    // Frames come in stream order; a frame lost before this one shows as a skipped entry.
    for (std::size_t k = next; k < s.frames.size() && k < next + 64; ++k) {
      const auto [at, size] = s.frames[k];
      if (f.size() == size && std::equal(f.begin(), f.end(), s.bytes.begin() + static_cast<std::ptrdiff_t>(at))) {
        ++found.frames;
        next = k + 1;
        return;
      }
    }
    ++found.others;
  });
  for (std::size_t pos = 0; pos < s.bytes.size(); pos += chunk)
    receiver.receive(std::span(s.bytes).subspan(pos, std::min(chunk, s.bytes.size() - pos)), 0);
  return found;
}

void BM_Receiver(benchmark::State& state) {
  const MixedStream& s = mixedStream();
  const Bytes& stream = s.bytes;
  const std::size_t chunk = static_cast<std::size_t>(state.range(0));
  const Found found = findFrames(s, chunk);
  std::size_t frames = 0;
  Receiver receiver([&](std::span<const std::uint8_t>) { ++frames; });
  std::int64_t now = 0;
  for (auto _ : state) {
    for (std::size_t pos = 0; pos < stream.size(); pos += chunk)
      receiver.receive(std::span(stream).subspan(pos, std::min(chunk, stream.size() - pos)), now);
    benchmark::DoNotOptimize(frames);
    now += 1000;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
  state.counters["found"] = benchmark::Counter(static_cast<double>(found.frames));
  state.counters["in_stream"] = benchmark::Counter(static_cast<double>(s.frames.size()));
  state.counters["false_found"] = benchmark::Counter(static_cast<double>(found.others));
}
BENCHMARK(BM_Receiver)->Arg(64)->Arg(4096);

void BM_ByteSum(benchmark::State& state) {
  const Bytes& stream = mixedStream().bytes;
  for (auto _ : state) {
    unsigned sum = 0;
    for (std::uint8_t b : stream) sum += b;
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_ByteSum);

} // namespace

BENCHMARK_MAIN();
