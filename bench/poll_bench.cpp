// A full parallel round over a bus of 64 simulated modules, through the poll path of `bmsctl poll
// --period 0` (poll scheduler, receiver, module table) on a pseudo-terminal whose simulator paces
// its answers at 115200 baud. Reports the time per module beside the time the request and the
// 0x92 answer need on the wire (10 bits per byte), and their ratio: what the tick, the operating
// system and the tool add to the line itself. The simulator reads requests as soon as they are
// written (only its answers are paced), so the time beyond the answer's own wire time is reported
// too, as the overhead per module.
//
// Both also report the processor time of the receiving thread per record (cpu_us_per_record) and
// as a share of one core (cpu_percent): BM_ParallelRoundOf64 for bmsctl's loop, which waits for the
// bytes itself, and BM_EventLoopReceiveOf64 for the window's path, where the port's bytes arrive as
// events of a Qt event loop and each answer makes the next request leave (the serial port, the
// receiver and the event loop; the window's pages and logs are left out).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "cli/cli_port.h"
#include "cli/poll_runner.h"
#include "link/command_catalogue.h"
#include "link/frame.h"
#include "link/link_stack.h"
#include "link/receiver.h"
#include "link/system_clock.h"
#include "serial/qt_serial_port.h"
#include "sim/bus.h"
#include "sim/pty_server.h"

namespace {

constexpr int kBaud = 115200;
constexpr int kModules = 64;

// Processor time of the calling thread, in seconds.
double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::vector<int> allModules() {
  std::vector<int> a;
  for (int i = 1; i <= kModules; ++i) a.push_back(i);
  return a;
}

void BM_ParallelRoundOf64(benchmark::State& state) {
  const auto pacing = static_cast<bms::sim::Pacing>(state.range(0));
  auto configs = bms::sim::Bus::defaultModules([] {
    std::vector<int> a;
    for (int i = 1; i <= kModules; ++i) a.push_back(i);
    return a;
  }());
  for (auto& m : configs) m.serialReply = true;
  bms::sim::Bus bus(std::move(configs));
  bms::sim::PtyServer server(bus, kBaud, pacing);
  std::atomic<bool> stop{false};
  std::thread serving([&] { server.run(stop); });

  bms::link::SystemClock clock;
  auto port = bms::cli::CliPort::forName(server.path());
  bms::link::LinkStack stack(port->port(), clock, {});
  // As bmsctl's line does: the port reads when an answer can be whole.
  port->setWantedBytes([&stack] { return stack.inbound.receiver().bytesToWhole(); });
  if (auto error = port->port().open(server.path(), kBaud)) {
    state.SkipWithError(error->text().c_str());
  } else {
    stack.state.portOpen = true;
    bms::cli::PollPlan plan;
    for (int i = 1; i <= kModules; ++i) plan.addresses.push_back(i);
    plan.periodSeconds = 0;
    plan.rounds = 1;

    std::int64_t stored = 0, lost = 0;
    double seconds = 0, cpu = 0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      const double cpuBefore = threadCpuSeconds();
      const auto outcome = bms::cli::runPoll(*port, stack, clock, plan, {});
      cpu += threadCpuSeconds() - cpuBefore;
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      stored += outcome.stored;
      lost += outcome.lost;
    }
    state.counters["cpu_us_per_record"] = stored > 0 ? 1e6 * cpu / static_cast<double>(stored) : 0;
    state.counters["cpu_percent"] = 100.0 * cpu / seconds;
    const double perModuleMs = 1000.0 * seconds / static_cast<double>(state.iterations() * kModules);
    const std::size_t requestBytes = bms::link::kBareQuerySize;
    const std::size_t answerBytes = bms::link::len::kSerialTelemetry + 4u;
    const double wireMs = bms::sim::PtyServer::wireMs(requestBytes + answerBytes, kBaud);
    state.counters["ms_per_module"] = perModuleMs;
    state.counters["wire_ms_per_module"] = wireMs;
    state.counters["ratio"] = perModuleMs / wireMs;
    state.counters["overhead_ms_per_module"] = perModuleMs - bms::sim::PtyServer::wireMs(answerBytes, kBaud);
    state.counters["stored"] = static_cast<double>(stored) / static_cast<double>(state.iterations());
    state.counters["lost"] = static_cast<double>(lost) / static_cast<double>(state.iterations());
  }
  port->port().close();
  stop = true;
  serving.join();
}

BENCHMARK(BM_ParallelRoundOf64)
    ->ArgName("pacing")
    ->Arg(static_cast<int>(bms::sim::Pacing::Streamed))
    ->Arg(static_cast<int>(bms::sim::Pacing::WholeDelivery))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_EventLoopReceiveOf64(benchmark::State& state) {
  auto configs = bms::sim::Bus::defaultModules(allModules());
  for (auto& m : configs) m.serialReply = true;
  bms::sim::Bus bus(std::move(configs));
  bms::sim::PtyServer server(bus, kBaud, bms::sim::Pacing::Streamed);
  std::atomic<bool> stop{false};
  std::thread serving([&] { server.run(stop); });

  bms::serial::QtSerialPort port;
  int address = 1, records = 0, wanted = 0;
  QEventLoop loop;
  const auto ask = [&] {
    const bms::link::Bytes request = bms::link::bareQuery(static_cast<std::uint8_t>(address), 0x03);
    port.write(request);
  };
  bms::link::Receiver receiver([&](std::span<const std::uint8_t> frame) {
    if (frame.size() < 5 || frame[4] != 0x92) return;
    ++records;
    address = address % kModules + 1;
    if (records >= wanted) loop.quit();
    else ask();
  });
  port.onReceive = [&](std::span<const std::uint8_t> bytes) { receiver.receive(bytes, 0); };
  port.wantedBytes = [&] { return receiver.bytesToWhole(); };
  if (auto error = port.open(server.path(), kBaud)) {
    state.SkipWithError(error->text().c_str());
  } else {
    double seconds = 0, cpu = 0;
    std::int64_t stored = 0;
    QTimer guard; // a line that stops answering
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (auto _ : state) {
      records = 0;
      wanted = kModules;
      guard.start(10'000);
      const auto start = std::chrono::steady_clock::now();
      const double cpuBefore = threadCpuSeconds();
      ask();
      loop.exec();
      guard.stop();
      cpu += threadCpuSeconds() - cpuBefore;
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      stored += records;
    }
    state.counters["ms_per_module"] = 1000.0 * seconds / static_cast<double>(stored > 0 ? stored : 1);
    state.counters["cpu_us_per_record"] = stored > 0 ? 1e6 * cpu / static_cast<double>(stored) : 0;
    state.counters["cpu_percent"] = 100.0 * cpu / seconds;
    state.counters["stored"] = static_cast<double>(stored) / static_cast<double>(state.iterations());
  }
  port.close();
  stop = true;
  serving.join();
}

BENCHMARK(BM_EventLoopReceiveOf64)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
  // The serial port of the command-line tool needs an application object.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
