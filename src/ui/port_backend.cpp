#include "ui/port_backend.h"

#include <QSerialPortInfo>

namespace bms::ui {

PortBackend::PortBackend(const link::Clock& clock)
    : clock_(clock), bus_(sim::Bus::defaultModules({1, 2, 3, 4, 5, 6, 7, 8})), simulator_(bus_) {
  simulator_.clock = [this] { return clock_.monotonicMs(); };
  simulator_.onReceive = [this](std::span<const std::uint8_t> bytes) { deliver(bytes); };
  device_.onReceive = [this](std::span<const std::uint8_t> bytes) { deliver(bytes); };
  device_.onLost = [this](const std::string& reason) {
    if (onLost) onLost(reason);
  };
}

std::optional<std::string> PortBackend::open(const std::string& name, int baud) {
  close();
  if (name == kSimulatorName) return simulator_.open(name, baud);
  return device_.open(name, baud);
}

void PortBackend::close() {
  simulator_.close();
  device_.close();
}

bool PortBackend::write(std::span<const std::uint8_t> bytes) {
  if (simulator_.isOpen()) return simulator_.write(bytes);
  return device_.write(bytes);
}

void PortBackend::pump() {
  if (simulator_.isOpen())
    simulator_.pump(clock_.monotonicMs());
  else
    device_.readAvailable();
}

void PortBackend::deliver(std::span<const std::uint8_t> bytes) {
  if (onReceive) onReceive(bytes);
}

QStringList PortBackend::availablePorts() {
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
