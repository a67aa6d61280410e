#include "cli/cli_port.h"

#include <chrono>
#include <thread>

#include "link/replay_port.h"
#include "link/system_clock.h"
#include "serial/qt_serial_port.h"
#include "sim/bus.h"
#include "sim/in_process_port.h"

namespace bms::cli {

namespace {

class DevicePort : public CliPort {
public:
  explicit DevicePort(std::string name) : name_(std::move(name)) {
    port_.onLost = [this](const std::string& reason) {
      if (lost_.empty()) lost_ = reason;
    };
  }
  link::SerialPort& port() override { return port_; }
  void setReceiver(std::function<void(std::span<const std::uint8_t>)> receiver) override {
    port_.onReceive = std::move(receiver);
  }
  void wait(int ms) override {
    throwIfLost();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    const bool delivered = port_.waitForBytes(ms);
    throwIfLost();
    // A port that is not open returns at once; sleeping out the time keeps a caller's loop from spinning.
    if (!delivered) std::this_thread::sleep_until(end);
  }

private:
  void throwIfLost() const {
    if (!lost_.empty()) throw PortLost("lost the port " + name_ + ": " + lost_);
  }

  std::string name_;
  serial::QtSerialPort port_;
  std::string lost_;
};

class SimulatedPort : public CliPort {
public:
  SimulatedPort() : bus_(modules()), port_(bus_) {
    port_.clock = [this] { return clock_.monotonicMs(); };
  }
  link::SerialPort& port() override { return port_; }
  void setReceiver(std::function<void(std::span<const std::uint8_t>)> receiver) override {
    port_.onReceive = [this, receiver = std::move(receiver)](std::span<const std::uint8_t> bytes) {
      delivered_ = true;
      receiver(bytes);
    };
  }
  void wait(int ms) override {
    delivered_ = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
      port_.pump(clock_.monotonicMs());
      if (delivered_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < end);
  }

private:
  // Modules 1..8 answering the live-measurement query with their serial numbers, so that parallel
  // polling has answers to store.
  static std::vector<sim::ModuleConfig> modules() {
    auto list = sim::Bus::defaultModules({1, 2, 3, 4, 5, 6, 7, 8});
    for (sim::ModuleConfig& m : list) m.serialReply = true;
    return list;
  }

  link::SystemClock clock_;
  sim::Bus bus_;
  sim::InProcessPort port_;
  bool delivered_ = false;
};

class ReplayLine : public CliPort {
public:
  ReplayLine(std::string name, double speed) : name_(std::move(name)) {
    port_.speed = speed;
    port_.clock = [this] { return clock_.monotonicMs(); };
  }
  link::SerialPort& port() override { return port_; }
  void setReceiver(std::function<void(std::span<const std::uint8_t>)> receiver) override {
    port_.onReceive = [this, receiver = std::move(receiver)](std::span<const std::uint8_t> bytes) {
      delivered_ = true;
      receiver(bytes);
    };
  }
  void wait(int ms) override {
    delivered_ = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
      port_.pump(clock_.monotonicMs());
      if (delivered_) return;
      // A command that asks more than the capture holds would wait for answers that never come.
      if (port_.isOpen() && port_.finished())
        throw PortLost(name_ + ": end of the capture (" + std::to_string(port_.writes()) + " requests sent)");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < end);
  }

private:
  std::string name_;
  link::SystemClock clock_;
  link::ReplayPort port_;
  bool delivered_ = false;
};

} // namespace

std::unique_ptr<CliPort> CliPort::forName(const std::string& name, const LineOptions& options) {
  if (name == "SIM") return std::make_unique<SimulatedPort>();
  if (link::ReplayPort::isReplayName(name)) return std::make_unique<ReplayLine>(name, options.replaySpeed);
  return std::make_unique<DevicePort>(name);
}

} // namespace bms::cli
