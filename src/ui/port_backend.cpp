/*
 * Routes the window's serial line by name to the simulator, a replay, or a real device, with a
 * capturing tap built over that routing. open, close and write go to the tap; Routed closes all
 * three lines before opening the chosen one and writes to the first one open. Bytes received on
 * any line pass through deliver, which records them and then hands them to onReceive. pump drives
 * the simulator and the replay from the clock, or reads the device.
 */
#include "ui/port_backend.h"

#include <QSerialPortInfo>
#include <chrono>

#include "link/program_version.h"
#include "link/system_clock.h"

namespace bms::ui {

namespace {
// Capture times: the steady clock in microseconds under the system clock (whose milliseconds count
// from the same start); under any other clock (a test's) that clock's milliseconds, so that a
// capture replays in step with it.
std::function<std::int64_t()> captureMicros(const link::Clock& clock) {
  // Only the system clock gets microsecond capture times.
  if (dynamic_cast<const link::SystemClock*>(&clock) != nullptr) {
    return [] {
      using namespace std::chrono;
      return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    };
  }
  // Milliseconds scaled to microseconds so both kinds of capture time share one unit.
  return [&clock] { return clock.monotonicMs() * 1000; };
}
} // namespace

PortBackend::PortBackend(const link::Clock& clock)
    : clock_(clock), bus_(sim::Bus::defaultModules({1, 2, 3, 4, 5, 6, 7, 8})), simulator_(bus_),
      tap_(routed_, captureMicros(clock)) {
  // The simulator and the replay read the window's clock, so under a test clock their timing
  // follows it.
  simulator_.clock = [this] { return clock_.monotonicMs(); };
  replay_.clock = [this] { return clock_.monotonicMs(); };
  replay_.onReceive = [this](std::span<const std::uint8_t> bytes) { deliver(bytes); };
  tap_.onCaptureStopped = [this](const std::string& message) {
    if (onCaptureStopped) onCaptureStopped(message);
  };
  simulator_.onReceive = [this](std::span<const std::uint8_t> bytes) { deliver(bytes); };
  device_.onReceive = [this](std::span<const std::uint8_t> bytes) { deliver(bytes); };
  device_.onNote = [this](const std::string& text) {
    if (onNote) onNote(text);
  };
  // With no wantedBytes handler the device is told one byte.
  device_.wantedBytes = [this] { return wantedBytes ? wantedBytes() : std::size_t{1}; };
  device_.onLost = [this](const link::Message& reason) {
    if (onLost) onLost(reason);
  };
}

std::optional<link::Message> PortBackend::open(const std::string& name, int baud) { return tap_.open(name, baud); }

void PortBackend::close() { tap_.close(); }

bool PortBackend::write(std::span<const std::uint8_t> bytes) { return tap_.write(bytes); }

std::optional<link::Message> PortBackend::Routed::open(const std::string& name, int baud) {
  // Closing all three first leaves at most one line open, the one that write and pump then pick.
  close();
  if (name == kSimulatorName) return backend.simulator_.open(name, baud);
  if (link::ReplayPort::isReplayName(name)) return backend.replay_.open(name, baud);
  if (backend.findSameAdapter && backend.identity_.name == name) {
    // Only the same line: the adapter wherever it is now, a link made again; never a stranger's.
    const serial::Reopen found = serial::locateAdapter(backend.identity_);
    // A refusal goes to onRefused even when a device was found; with no device, open fails with
    // the refusal text or a "not back" message.
    if (!found.refusal.empty() && backend.onRefused) backend.onRefused(found.refusal);
    if (!found.device) return link::Message::value(found.refusal.empty() ? name + " is not back" : found.refusal);
    auto error = backend.device_.open(*found.device, baud);
    // Only a successful open updates the identity, so a failed attempt keeps matching the earlier
    // adapter.
    if (!error) backend.identity_ = serial::reidentify(backend.identity_, *found.device);
    return error;
  }
  auto error = backend.device_.open(name, baud);
  // This identity is what a later reopen after a loss looks for.
  if (!error) backend.identity_ = serial::identifyAdapter(name);
  return error;
}

void PortBackend::Routed::close() {
  backend.simulator_.close();
  backend.replay_.close();
  backend.device_.close();
}

bool PortBackend::Routed::write(std::span<const std::uint8_t> bytes) {
  // Simulator first, then replay; otherwise the device's own write result is returned.
  if (backend.simulator_.isOpen()) return backend.simulator_.write(bytes);
  if (backend.replay_.isOpen()) return backend.replay_.write(bytes);
  return backend.device_.write(bytes);
}

void PortBackend::pump() {
  if (simulator_.isOpen())
    simulator_.pump(clock_.monotonicMs());
  else if (replay_.isOpen())
    replay_.pump(clock_.monotonicMs());
  else
    device_.readAvailable();
}

std::optional<std::string> PortBackend::startCapture(const std::filesystem::path& file, const std::string& port,
                                                     int baud, std::uint64_t rotateBytes) {
  // The header records port, baud, program version and the clock's current date and time.
  const link::CaptureHeader header{port, baud, link::programVersion(), link::dateTimeText(clock_.now())};
  return tap_.startCapture(file, header, rotateBytes);
}

void PortBackend::deliver(std::span<const std::uint8_t> bytes) {
  // Recorded before onReceive runs, so anything the handler writes in answer is captured after the
  // bytes that caused it.
  tap_.received(bytes);
  if (onReceive) onReceive(bytes);
}

QStringList PortBackend::availablePorts() {
  // The simulator name is always listed, even when the system reports no serial devices.
  QStringList names{QString::fromLatin1(kSimulatorName.data(), static_cast<qsizetype>(kSimulatorName.size()))};
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
#if defined(Q_OS_WIN)
    names << info.portName(); // "COM3"; the system location there is "\\.\COM3"
#else
    names << info.systemLocation(); // "/dev/ttyUSB0"
#endif
  }
  return names;
}

} // namespace bms::ui
