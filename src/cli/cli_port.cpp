#include "cli/cli_port.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>
#include <utility>

#include "link/reconnect_schedule.h"
#include "link/replay_port.h"
#include "serial/adapter_identity.h"
#include "link/system_clock.h"
#include "serial/qt_serial_port.h"
#include "sim/bus.h"
#include "sim/in_process_port.h"

namespace bms::cli {

namespace {

class DevicePort : public CliPort {
public:
  DevicePort(std::string name, const LineOptions& options)
      : name_(std::move(name)), reconnectSeconds_(options.reconnectSeconds), note_(options.note), opener_(*this) {
    port_.onLost = [this](const link::Message& reason) {
      if (lost_.empty()) lost_ = reason.text();
    };
    port_.onNote = options.adapterNote;
  }
  link::SerialPort& port() override { return opener_; }
  void setReceiver(std::function<void(std::span<const std::uint8_t>)> receiver) override {
    port_.onReceive = std::move(receiver);
  }
  void setWantedBytes(std::function<std::size_t()> wanted) override { port_.wantedBytes = std::move(wanted); }
  void wait(int ms) override {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    if (!lost_.empty()) {
      reconnect();
      if (!lost_.empty()) {
        std::this_thread::sleep_until(end);
        return;
      }
    }
    const bool delivered = port_.waitForBytes(ms);
    if (!lost_.empty() && reconnectSeconds_ <= 0) throwLost("");
    // A port that is not open returns at once; sleeping out the time keeps a caller's loop from spinning.
    if (!delivered) std::this_thread::sleep_until(end);
  }

private:
  // The port as the link stack opens it: the baud rate and the adapter are noted for a reopen.
  struct Opener : link::SerialPort {
    explicit Opener(DevicePort& device) : device(device) {}
    std::optional<link::Message> open(const std::string& name, int baud) override {
      device.baud_ = baud;
      auto error = device.port_.open(name, baud);
      if (!error) device.identity_ = serial::identifyAdapter(name);
      return error;
    }
    void close() override { device.port_.close(); }
    bool write(std::span<const std::uint8_t> bytes) override { return device.port_.write(bytes); }
    DevicePort& device;
  };

  [[noreturn]] void throwLost(const std::string& more) const {
    throw PortLost("lost the port " + name_ + ": " + lost_ + more);
  }

  // Tries the adapter again once a second while the time allowed lasts; requests made meanwhile
  // find the port closed and time out.
  void reconnect() {
    if (reconnectSeconds_ <= 0) throwLost("");
    const std::int64_t now = clock_.monotonicMs();
    if (!schedule_.active()) {
      schedule_.begin(now, std::int64_t{reconnectSeconds_} * 1000);
      if (note_) note_("lost the port " + name_ + ": " + lost_ + "; reconnecting for up to " +
                       std::to_string(reconnectSeconds_) + " s");
    }
    if (!schedule_.tryNow(now)) {
      if (schedule_.expired(now)) throwLost(" (not back within " + std::to_string(reconnectSeconds_) + " s)");
      return;
    }
    const serial::Reopen found = serial::locateAdapter(identity_);
    if (!found.refusal.empty() && found.refusal != refusal_) {
      refusal_ = found.refusal;
      if (note_) note_(refusal_);
    }
    if (!found.device || port_.open(*found.device, baud_)) {
      if (schedule_.expired(now)) throwLost(" (not back within " + std::to_string(reconnectSeconds_) + " s)");
      return;
    }
    const std::string device = *found.device;
    identity_ = serial::reidentify(identity_, device);
    const std::int64_t down = schedule_.succeeded(now);
    lost_.clear();
    refusal_.clear();
    if (note_) note_("port " + name_ + " back after " + link::durationText(down) + (device != name_ ? " at " + device : ""));
  }

  std::string name_;
  int reconnectSeconds_;
  std::function<void(const std::string&)> note_;
  serial::QtSerialPort port_;
  Opener opener_;
  int baud_ = 9600;
  serial::AdapterIdentity identity_;
  link::SystemClock clock_;
  link::ReconnectSchedule schedule_;
  std::string lost_;
  std::string refusal_; // told once: the stranger that holds the line's place
};

// A line inside the process (the simulated bus, a replay): waiting pumps it until it delivers.
template <class Line> class PumpedPort : public CliPort {
public:
  link::SerialPort& port() override { return line_; }
  void setReceiver(std::function<void(std::span<const std::uint8_t>)> receiver) override {
    line_.onReceive = [this, receiver = std::move(receiver)](std::span<const std::uint8_t> bytes) {
      delivered_ = true;
      receiver(bytes);
    };
  }
  void wait(int ms) override {
    using Clock = std::chrono::steady_clock;
    delivered_ = false;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    for (;;) {
      const std::int64_t now = clock_.monotonicMs();
      line_.pump(now);
      if (delivered_) return;
      afterEmptyPump();
      if (Clock::now() >= end) return;
      // Only this thread feeds the line, so nothing can come before its next delivery is due: sleep
      // until then rather than wake every millisecond for nothing. (clock_ counts the milliseconds
      // of this steady clock; a delivery past the end, or none, sleeps to the end.)
      const std::int64_t due = std::max(quietUntilMs(now), now + 1);
      std::this_thread::sleep_until(due - now >= ms ? end : std::min(end, Clock::time_point(std::chrono::milliseconds(due))));
    }
  }

protected:
  template <class... Args> explicit PumpedPort(Args&&... args) : line_(std::forward<Args>(args)...) {
    line_.clock = [this] { return clock_.monotonicMs(); };
  }
  virtual void afterEmptyPump() {}
  // Until when (clock_'s time) the line delivers nothing, as far as it knows; by default it is
  // asked again a millisecond later.
  virtual std::int64_t quietUntilMs(std::int64_t nowMs) { return nowMs + 1; }

  link::SystemClock clock_;
  Line line_;

private:
  bool delivered_ = false;
};

// Modules 1..8 answering the live-measurement query with their serial numbers, so that parallel
// polling has answers to store.
std::vector<sim::ModuleConfig> simulatedModules() {
  auto list = sim::Bus::defaultModules({1, 2, 3, 4, 5, 6, 7, 8});
  for (sim::ModuleConfig& m : list) m.serialReply = true;
  return list;
}

// The bus outlives the port that talks to it: a base constructed first holds it.
struct SimulatedBus {
  sim::Bus bus{simulatedModules()};
};

class SimulatedPort : private SimulatedBus, public PumpedPort<sim::InProcessPort> {
public:
  SimulatedPort() : PumpedPort<sim::InProcessPort>(bus) {}

private:
  std::int64_t quietUntilMs(std::int64_t /*nowMs*/) override {
    return bus.nextDueMs().value_or(std::numeric_limits<std::int64_t>::max());
  }
};

class ReplayLine : public PumpedPort<link::ReplayPort> {
public:
  ReplayLine(std::string name, double speed) : name_(std::move(name)) { line_.speed = speed; }

private:
  void afterEmptyPump() override {
    // A command that asks more than the capture holds would wait for answers that never come.
    if (line_.isOpen() && line_.finished())
      throw PortLost(name_ + ": end of the capture (" + std::to_string(line_.writes()) + " requests sent)");
  }

  std::string name_;
};

} // namespace

std::unique_ptr<CliPort> CliPort::forName(const std::string& name, const LineOptions& options) {
  if (name == "SIM") return std::make_unique<SimulatedPort>();
  if (link::ReplayPort::isReplayName(name)) return std::make_unique<ReplayLine>(name, options.replaySpeed);
  return std::make_unique<DevicePort>(name, options);
}

} // namespace bms::cli
