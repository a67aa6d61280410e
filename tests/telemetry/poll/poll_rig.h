#pragma once
// A line with a recording port, the module table, the run-state panel, the poll scheduler and the
// telemetry routing, driven tick by tick with a hand-set clock.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "link/command_catalogue.h"
#include "link/frame.h"
#include "link/link_stack.h"
#include "support/fixed_clock.h"
#include "telemetry/module_table.h"
#include "telemetry/poll_scheduler.h"
#include "telemetry/run_state_model.h"
#include "telemetry/telemetry_routing.h"

namespace bms::test {

// Writes are kept with the tick they happened in.
class RecordingPort : public link::SerialPort {
public:
  struct Write {
    int tick;
    link::Bytes bytes;
  };
  std::optional<bms::link::Message> open(const std::string&, int) override { return std::nullopt; }
  void close() override {}
  bool write(std::span<const std::uint8_t> bytes) override {
    writes.push_back({tick ? *tick : 0, link::Bytes(bytes.begin(), bytes.end())});
    return true;
  }
  const int* tick = nullptr;
  std::vector<Write> writes;
};

// The fields of a record that tests look at; everything else is zero.
struct RecordSpec {
  std::int32_t pack = 52000;
  std::int32_t battery = 51900;
  std::int32_t current = -1500;
  std::uint32_t others = 0x80000000u;
  std::uint32_t alarm = 0;
  std::uint32_t protection = 0;
  std::uint32_t failure = 0;
  std::uint16_t state = 1;
  std::uint16_t soc = 57;
  std::uint32_t retention = 93;
};

inline link::Bytes recordData(const RecordSpec& s) {
  link::Bytes d(telemetry::TelemetryRecord::kSize, 0);
  const auto u32 = [&](std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) d[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  const auto u16 = [&](std::size_t at, std::uint16_t v) {
    d[at] = static_cast<std::uint8_t>(v);
    d[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  u32(0, static_cast<std::uint32_t>(s.pack));
  u32(4, static_cast<std::uint32_t>(s.battery));
  for (std::size_t c = 0; c < 16; ++c) u16(8 + 2 * c, static_cast<std::uint16_t>(3200 + c));
  u32(40, static_cast<std::uint32_t>(s.current));
  u16(44, static_cast<std::uint16_t>(-5));
  u32(60, s.others);
  u32(64, s.alarm);
  u32(68, s.protection);
  u32(72, s.failure);
  u16(80, s.state);
  u16(82, s.soc);
  u32(84, s.retention);
  return d;
}

// 0x92: the record and a 20-byte serial number.
inline link::Bytes serialAnswer(int address, const RecordSpec& s = {}, std::string_view serial = "SN-0001") {
  link::Bytes d = recordData(s);
  for (std::size_t i = 0; i < telemetry::TelemetryRecord::kSerialSize; ++i)
    d.push_back(i < serial.size() ? static_cast<std::uint8_t>(serial[i]) : 0);
  return link::buildResponse(static_cast<std::uint8_t>(address), link::cmd::kSerialTelemetryReply, 0, d);
}

// 0x83: the record alone.
inline link::Bytes plainAnswer(int address, const RecordSpec& s = {}) {
  return link::buildResponse(static_cast<std::uint8_t>(address), link::cmd::kTelemetryReply, 0, recordData(s));
}

struct PollRig {
  FixedClock clock;
  RecordingPort port;
  link::LinkStack link{port, clock, {}};
  telemetry::ModuleTable table;
  telemetry::RunStateModel runState;
  telemetry::PollScheduler scheduler{link.state, link.session, table, runState, clock};
  telemetry::TelemetryRouting routing{link.state, table, runState, clock};
  int ticks = 0;

  PollRig() {
    port.tick = &ticks;
    link.state.portOpen = true;
    link.state.sessionOpen = true;
    routing.registerOn(link.dispatcher);
  }

  void present(std::initializer_list<int> slots) {
    for (int s : slots) table.presence[static_cast<std::size_t>(s)] = 1;
  }
  // PC_All_Query ticked and confirmed with the multi-module period `period`.
  void startPolling(int period = 1) {
    table.multiPeriod = period;
    scheduler.inputs.multiPeriodText = std::to_string(period);
    scheduler.setParallelPolling(true, [](const bms::link::Message&) { return true; });
  }
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      ++ticks;
      clock.ms += 10;
      scheduler.tick();
    }
  }
  // Ticks until something is written (at most `limit` ticks); the tick it was written in, or -1.
  int tickUntilSent(int limit = 1000) {
    const std::size_t before = port.writes.size();
    for (int i = 0; i < limit; ++i) {
      tick();
      if (port.writes.size() > before) return ticks;
    }
    return -1;
  }
  void receive(const link::Bytes& bytes) { link.inbound.onReceive(bytes); }

  std::vector<int> writeTicks() const {
    std::vector<int> out;
    for (const auto& w : port.writes) out.push_back(w.tick);
    return out;
  }
  std::vector<int> writeAddresses() const {
    std::vector<int> out;
    for (const auto& w : port.writes) out.push_back(w.bytes.at(0));
    return out;
  }
};

} // namespace bms::test
