/*
 * Holds one module's configuration, measurement model, coefficient block and alarm history, and
 * turns a request frame into answer frames by its command byte. Measurements come from the model
 * at the elapsed time and are scaled by the stored coefficients. Login state, the coefficient
 * block and the history change only through the matching requests or setters.
 */
#include "sim/module.h"

#include <cstdio>

#include "link/command_catalogue.h"
#include "link/result_code.h"

namespace bms::sim {

namespace {

constexpr std::uint8_t kFirstRequest = 0x01;
constexpr std::uint8_t kLastRequest = 0x3A;
// A recent-alarms count of 0 asks for this many records.
constexpr std::size_t kWholeRecentRange = 256;

} // namespace

Module::Module(ModuleConfig config, std::uint32_t seed)
    : config_(std::move(config)), model_(seed, config_.address), kb_(config_.sixPointKb),
      history_(seed, config_.address, config_.alarmRecords) {}

void Module::setSixPointKb(bool on) {
  config_.sixPointKb = on;
  // The block is rebuilt only when the layout changes, so a stored block survives a repeated call.
  if (kb_.sixPoint() != on) kb_ = KbBlock(on);
}

link::Bytes Module::serialBytes() const {
  std::string text = config_.serial;
  // Address 5 gives "SIM-BMS-000000000005", exactly 20 characters. Any text is cut or padded with
  // zero bytes to kSerialSize.
  if (text.empty()) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "SIM-BMS-%012u", static_cast<unsigned>(config_.address));
    text = buf;
  }
  link::Bytes out(kSerialSize, 0);
  for (std::size_t i = 0; i < kSerialSize && i < text.size(); ++i) out[i] = static_cast<std::uint8_t>(text[i]);
  return out;
}

Telemetry Module::measure(std::int64_t elapsedMs) const {
  Telemetry t = model_.at(elapsedMs);
  kb_.applyTo(t);
  return t;
}

link::Bytes Module::reply(std::uint8_t code, std::uint8_t status, std::span<const std::uint8_t> data) const {
  return link::buildResponse(config_.address, code, status, data);
}

std::vector<link::Bytes> Module::answer(std::span<const std::uint8_t> request, std::int64_t elapsedMs) {
  if (request.size() < link::kBareQuerySize) return {};
  const std::uint8_t command = request[4];
  // The reply code sets the response bit on the request code: 0x06 gives 0x86.
  const std::uint8_t code = command | link::cmd::kResponseBit;
  // The payload is everything between the header and the final checksum byte.
  const auto payload = request.subspan(link::kHeaderSize, request.size() - link::kHeaderSize - 1);
  constexpr auto kLengthError = static_cast<std::uint8_t>(link::result::kCommandLength);
  constexpr auto kCodeError = static_cast<std::uint8_t>(link::result::kCommandCode);

  switch (command) {
  case link::cmd::kLogin:
    loggedIn_ = true;
    return {reply(code, 0)};
  case link::cmd::kLogout:
    loggedIn_ = false;
    return {reply(code, 0)};
  case link::cmd::kQueryTelemetry: {
    link::Bytes data = encodeTelemetry(measure(elapsedMs));
    // The serial form appends the serial number after the record and uses its own reply code
    // instead of `code`.
    if (!config_.serialReply) return {reply(link::cmd::kTelemetryReply, 0, data)};
    const link::Bytes serial = serialBytes();
    data.insert(data.end(), serial.begin(), serial.end());
    return {reply(link::cmd::kSerialTelemetryReply, 0, data)};
  }
  case link::cmd::kQueryAdc:
    return {reply(code, 0, encodeAdc(measure(elapsedMs)))};
  case link::cmd::kQueryVersion:
    return {reply(code, 0, version_.encode(config_.longVersion))};
  case link::cmd::kQueryKb:
    return {reply(code, 0, kb_.bytes())};
  case link::cmd::kWriteKb:
    // A block of the wrong size is not stored and answers with the command-length status.
    return {reply(code, kb_.write(payload) ? 0 : kLengthError)};
  case link::cmd::kQueryAlarms:
  case link::cmd::kQueryRecentAlarms: {
    std::size_t wanted = history_.records().size();
    if (command == link::cmd::kQueryRecentAlarms) {
      if (payload.size() != 1) return {reply(code, kLengthError)};
      // One payload byte is required; 0 asks for 256 records.
      wanted = payload[0] == 0 ? kWholeRecentRange : payload[0];
    }
    std::vector<link::Bytes> frames;
    // One answer frame for each chunk the history hands out.
    for (const link::Bytes& data : history_.transfer(wanted, config_.longAlarms)) frames.push_back(reply(code, 0, data));
    return frames;
  }
  case link::cmd::kEraseAlarms:
    history_.erase();
    return {reply(code, 0)};
  default:
    // Unknown commands inside the request range get the command-code status; anything outside it
    // gets no answer at all.
    if (command >= kFirstRequest && command <= kLastRequest) return {reply(code, kCodeError)};
    return {};
  }
}

link::Bytes Module::textFrame(std::string_view text) const {
  link::Bytes data(text.begin(), text.end());
  // The text is sent with a terminating zero byte.
  data.push_back(0);
  return reply(link::cmd::kTextMessage, 0, data);
}

std::string Module::statusText(std::int64_t elapsedMs) const {
  const Telemetry t = measure(elapsedMs);
  // snprintf cuts anything past 95 characters.
  char buf[96];
  std::snprintf(buf, sizeof buf, "Module %u: SOC %u%%, %d mV, %d mA", static_cast<unsigned>(config_.address),
                static_cast<unsigned>(t.soc), static_cast<int>(t.packMv), static_cast<int>(t.currentMa));
  return buf;
}

} // namespace bms::sim
