// Receiver throughput on a mixed stream (valid frames, garbage, false markers) beside a plain
// byte-sum pass over the same buffer, which bounds what any scan of the bytes can reach.

#include <benchmark/benchmark.h>

#include <random>

#include "link/frame.h"
#include "link/receiver.h"

using namespace bms::link;

namespace {

std::size_t g_framesInStream = 0;

const Bytes& mixedStream() {
  static const Bytes stream = [] {
    std::mt19937 rng(42);
    Bytes out;
    while (out.size() < (4u << 20)) {
      switch (rng() % 4) {
      case 0: { // telemetry answer
        Bytes data(96);
        for (auto& b : data) b = static_cast<std::uint8_t>(rng());
        const Bytes f = buildResponse(1, 0x83, 0, data);
        out.insert(out.end(), f.begin(), f.end());
        ++g_framesInStream;
        break;
      }
      case 1: { // short answer
        const Bytes f = buildResponse(1, 0x81, 0);
        out.insert(out.end(), f.begin(), f.end());
        ++g_framesInStream;
        break;
      }
      case 2: // garbage
        for (int i = 0, n = int(rng() % 64); i < n; ++i) out.push_back(static_cast<std::uint8_t>(rng()));
        break;
      default: // false markers with bogus lengths
        out.insert(out.end(), {0x01, std::uint8_t(rng()), std::uint8_t(rng()), 0x01, 0x83, 0x55, 0xAA, 0x55, 0xAA});
        break;
      }
    }
    return out;
  }();
  return stream;
}

void BM_Receiver(benchmark::State& state) {
  const Bytes& stream = mixedStream();
  const std::size_t chunk = static_cast<std::size_t>(state.range(0));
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
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
  state.counters["sent"] = benchmark::Counter(static_cast<double>(g_framesInStream));
}
BENCHMARK(BM_Receiver)->Arg(64)->Arg(4096);

void BM_ByteSum(benchmark::State& state) {
  const Bytes& stream = mixedStream();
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
