#include "sim/bus.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>

#include "link/command_catalogue.h"

namespace bms::sim {

namespace {

// A plausible request header starts at `at`: board type and marker in place, length in range.
bool headerAt(const link::Bytes& rx, std::size_t at) {
  if (rx.size() < at + link::kHeaderSize) return false;
  if (rx[at + 3] != link::kBoardType || rx[at + 5] != link::kMarker1 || rx[at + 6] != link::kMarker2) return false;
  const std::size_t length = static_cast<std::size_t>(rx[at + 1] << 8 | rx[at + 2]);
  return length >= 4 && length + 4 <= link::kMaxRequestSize;
}

} // namespace

Bus::Bus(std::vector<ModuleConfig> modules, std::uint32_t seed) : garbage_(seed) {
  if (modules.size() > kMaxModules)
    throw std::invalid_argument("a bus holds at most " + std::to_string(kMaxModules) + " modules");
  std::set<std::uint8_t> seen;
  for (const ModuleConfig& c : modules)
    if (!seen.insert(c.address).second)
      throw std::invalid_argument("module address " + std::to_string(c.address) + " used twice");
  modules_.reserve(modules.size());
  for (ModuleConfig& c : modules) modules_.emplace_back(std::move(c), seed);
  nextTextMs_.assign(modules_.size(), 0);
}

std::vector<ModuleConfig> Bus::defaultModules(const std::vector<int>& addresses) {
  std::vector<ModuleConfig> out;
  for (int a : addresses) {
    if (a < 0 || a > 255) throw std::invalid_argument("module address " + std::to_string(a) + " is not 0..255");
    ModuleConfig c;
    c.address = static_cast<std::uint8_t>(a);
    out.push_back(c);
  }
  return out;
}

void Bus::start(std::int64_t nowMs) {
  if (origin_) return;
  origin_ = nowMs;
  for (std::size_t i = 0; i < modules_.size(); ++i)
    if (modules_[i].config().textPeriodMs > 0) nextTextMs_[i] = nowMs + modules_[i].config().textPeriodMs;
}

Module* Bus::module(std::uint8_t address) {
  for (Module& m : modules_)
    if (m.address() == address) return &m;
  return nullptr;
}

std::vector<std::uint8_t> Bus::addresses() const {
  std::vector<std::uint8_t> out;
  for (const Module& m : modules_) out.push_back(m.address());
  return out;
}

void Bus::write(std::span<const std::uint8_t> request, std::int64_t nowMs) {
  start(nowMs);
  if (!rx_.empty() && nowMs - lastRxMs_ > kRequestGapMs) rx_.clear();
  lastRxMs_ = nowMs;
  rx_.insert(rx_.end(), request.begin(), request.end());

  while (!rx_.empty()) {
    std::size_t at = 0;
    while (at < rx_.size() && !headerAt(rx_, at)) ++at;
    if (at == rx_.size()) {
      // No header yet; keep a tail that may be the start of one.
      const std::size_t keep = std::min(rx_.size(), link::kHeaderSize - 1);
      rx_.erase(rx_.begin(), rx_.end() - static_cast<std::ptrdiff_t>(keep));
      return;
    }
    rx_.erase(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(at));
    const std::size_t total = std::size_t{link::lengthField(rx_)} + 4;
    if (rx_.size() < total) return; // wait for the rest
    if (!link::checksumIntact(rx_)) {
      rx_.erase(rx_.begin()); // not a frame after all (or a damaged one): look further on
      continue;
    }
    const link::Bytes frame(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(total));
    rx_.erase(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(total));
    handleRequest(frame, nowMs);
  }
}

void Bus::handleRequest(std::span<const std::uint8_t> frame, std::int64_t nowMs) {
  Module* m = module(frame[0]);
  if (m == nullptr || m->faults().silent) return;
  std::vector<link::Bytes> answers = m->answer(frame, elapsedMs(nowMs));
  const std::int64_t due = nowMs + std::max(0, m->faults().delayMs);
  for (std::size_t i = 0; i < answers.size(); ++i)
    queueFrame(*m, std::move(answers[i]), due + static_cast<std::int64_t>(i) * kStreamGapMs);
}

void Bus::queueFrame(Module& m, link::Bytes frame, std::int64_t dueMs) {
  const Faults& f = m.faults();
  link::Bytes delivery;
  delivery.reserve(f.garbageBetween + frame.size());
  while (delivery.size() < f.garbageBetween) {
    const auto b = static_cast<std::uint8_t>(garbage_.next());
    if (b != link::kMarker1 && b != link::kMarker2) delivery.push_back(b);
  }
  const link::Bytes faulty = applyFrameFaults(std::move(frame), f);
  delivery.insert(delivery.end(), faulty.begin(), faulty.end());

  const auto cut = static_cast<std::size_t>(std::max(0, f.splitAt));
  if (cut > 0 && cut < delivery.size()) {
    queue(link::Bytes(delivery.begin(), delivery.begin() + static_cast<std::ptrdiff_t>(cut)), dueMs);
    queue(link::Bytes(delivery.begin() + static_cast<std::ptrdiff_t>(cut), delivery.end()), dueMs + kSplitGapMs);
  } else {
    queue(std::move(delivery), dueMs);
  }
}

void Bus::queue(link::Bytes bytes, std::int64_t dueMs) { pending_.emplace(std::pair(dueMs, sequence_++), std::move(bytes)); }

void Bus::emitPeriodicTexts(std::int64_t nowMs) {
  for (std::size_t i = 0; i < modules_.size(); ++i) {
    Module& m = modules_[i];
    const int period = m.config().textPeriodMs;
    if (period <= 0 || m.faults().silent || nextTextMs_[i] > nowMs) continue;
    const std::int64_t at = nextTextMs_[i];
    queueFrame(m, m.textFrame(m.statusText(elapsedMs(at))), at);
    nextTextMs_[i] = std::max(at + period, nowMs + 1); // after a long pause, one text and not a burst
  }
}

std::vector<link::Bytes> Bus::takeDue(std::int64_t nowMs) {
  start(nowMs);
  emitPeriodicTexts(nowMs);
  std::vector<link::Bytes> out;
  while (!pending_.empty() && pending_.begin()->first.first <= nowMs) {
    out.push_back(std::move(pending_.begin()->second));
    pending_.erase(pending_.begin());
  }
  return out;
}

std::optional<std::int64_t> Bus::nextDueMs() const {
  std::optional<std::int64_t> next;
  if (!pending_.empty()) next = pending_.begin()->first.first;
  if (origin_) {
    for (std::size_t i = 0; i < modules_.size(); ++i) {
      const ModuleConfig& c = modules_[i].config();
      if (c.textPeriodMs > 0 && !c.faults.silent && (!next || nextTextMs_[i] < *next)) next = nextTextMs_[i];
    }
  }
  return next;
}

bool Bus::sendText(std::uint8_t address, std::string_view text, std::int64_t nowMs) {
  start(nowMs);
  Module* m = module(address);
  if (m == nullptr) return false;
  queueFrame(*m, m->textFrame(text), nowMs);
  return true;
}

void Bus::clearPending() {
  pending_.clear();
  rx_.clear();
}

} // namespace bms::sim
