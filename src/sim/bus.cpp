/*
 * Simulates the shared line that a group of modules answer on. write() collects the request bytes,
 * cuts them into checksummed frames and passes each one to the addressed module. Its answers go
 * through queueFrame(), which adds garbage, noise, the module's faults and a drawn damage plan.
 * Deliveries wait in pending_, ordered by due time and then by sequence number; takeDue() drains
 * what is due and adds any periodic texts, and nextDueMs() tells the caller when to come back.
 * start() fixes the time origin on first use, and journal reports every answer together with its
 * plan.
 */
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
  // The length is big-endian in bytes 1 and 2 and counts all but four bytes of the frame, so a
  // length of 0x0010 means a 20-byte request.
  if (rx.size() < at + link::kHeaderSize) return false;
  if (rx[at + 3] != link::kBoardType || rx[at + 5] != link::kMarker1 || rx[at + 6] != link::kMarker2) return false;
  const std::size_t length = static_cast<std::size_t>(rx[at + 1] << 8 | rx[at + 2]);
  return length >= 4 && length + 4 <= link::kMaxRequestSize;
}

// Key part of the fault mix's own random stream, apart from the garbage bytes.
constexpr std::uint64_t kMixStream = 0xFA17;

// Where the Others word of a live-measurement answer sits: after the status byte, at data offset 60.
constexpr std::size_t kOthersAt = link::kResponseDataOffset + 60;

// Telemetry replies only: writes the answer number little-endian into the four bytes at kOthersAt.
// It then recomputes the last byte, the checksum over bytes 1 to size − 2, so the frame stays
// intact.
void stamp(link::Bytes& frame, std::uint64_t number) {
  if (frame.size() < kOthersAt + 5) return;
  if (frame[4] != link::cmd::kTelemetryReply && frame[4] != link::cmd::kSerialTelemetryReply) return;
  for (std::size_t i = 0; i < 4; ++i) frame[kOthersAt + i] = static_cast<std::uint8_t>(number >> (8 * i));
  frame.back() = link::checksum(std::span(frame).subspan(1, frame.size() - 2));
}

link::Bytes slice(const link::Bytes& bytes, std::size_t from, std::size_t to) {
  return link::Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

} // namespace

// Both checks run before any Module is built, so a bad list throws without constructing one.
Bus::Bus(std::vector<ModuleConfig> modules, std::uint32_t seed)
    : garbage_(seed), mixRandom_(hashOf({seed, kMixStream})) {
  if (modules.size() > kMaxModules)
    throw std::invalid_argument("a bus holds at most " + std::to_string(kMaxModules) + " modules");
  std::set<std::uint8_t> seen;
  for (const ModuleConfig& c : modules)
    if (!seen.insert(c.address).second)
      throw std::invalid_argument("module address " + std::to_string(c.address) + " used twice");
  modules_.reserve(modules.size());
  for (ModuleConfig& c : modules) modules_.emplace_back(std::move(c), seed);
  // Indexed in parallel with modules_.
  nextTextMs_.assign(modules_.size(), 0);
}

std::vector<ModuleConfig> Bus::defaultModules(const std::vector<int>& addresses) {
  std::vector<ModuleConfig> out;
  for (int a : addresses) {
    // Checked before the narrowing cast, which would otherwise wrap, for example 256 to 0.
    if (a < 0 || a > 255) throw std::invalid_argument("module address " + std::to_string(a) + " is not 0..255");
    ModuleConfig c;
    c.address = static_cast<std::uint8_t>(a);
    out.push_back(c);
  }
  return out;
}

// Only the first call counts. Each module's first text then falls one period after this moment.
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
  // Bytes left from an earlier burst that was never finished are dropped once the line has been
  // quiet longer than kRequestGapMs.
  if (!rx_.empty() && nowMs - lastRxMs_ > kRequestGapMs) rx_.clear();
  lastRxMs_ = nowMs;
  rx_.insert(rx_.end(), request.begin(), request.end());

  // One write can carry several requests, or a request split across writes; the loop handles every
  // complete frame and keeps the rest.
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
    // The frame's total size, from the length field plus four; see headerAt().
    const std::size_t total = std::size_t{link::lengthField(rx_)} + 4;
    if (rx_.size() < total) return; // wait for the rest
    if (!link::checksumIntact(rx_)) {
      // Dropping a single byte lets a real header that starts inside the rejected bytes still be
      // found.
      rx_.erase(rx_.begin()); // not a frame after all (or a damaged one): look further on
      continue;
    }
    const link::Bytes frame(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(total));
    rx_.erase(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(total));
    handleRequest(frame, nowMs);
  }
}

void Bus::handleRequest(std::span<const std::uint8_t> frame, std::int64_t nowMs) {
  // Called first, so an answer held back as Late goes out no later than this request.
  releaseLateAnswers(nowMs);
  // Byte 0 is the address. A request for an absent or silent module gets no answer at all.
  Module* m = module(frame[0]);
  if (m == nullptr || m->faults().silent) return;
  std::vector<link::Bytes> answers = m->answer(frame, elapsedMs(nowMs));
  const Faults& f = m->faults();
  const std::int64_t due = nowMs + std::max(0, f.delayMs);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    SentAnswer sent;
    sent.number = ++answers_;
    sent.address = m->address();
    sent.frame = std::move(answers[i]);
    if (mix_.any()) sent.plan = drawPlan(mix_, mixRandom_);
    if (stampAnswers) stamp(sent.frame, sent.number);
    // The answers to one request leave kStreamGapMs apart, each also shifted by its own plan's
    // delay.
    sent.wire = queueFrame(*m, sent.frame, due + static_cast<std::int64_t>(i) * kStreamGapMs + sent.plan.delayMs, sent.plan);
    // The size check matters because a Truncated wire can be shorter than the frame. The
    // difference is the number of garbage and noise bytes in front of the frame.
    sent.masked = sent.plan.valid() && sent.wire.size() >= sent.frame.size() &&
                  maskedByNoise(sent.wire, sent.wire.size() - sent.frame.size());
    // An answer counts as valid only when nothing at all (plan, noise, module fault or a total
    // delay above kMaxDelayMs) keeps it from being a correct reply.
    sent.valid = sent.plan.valid() && !sent.masked && !f.badChecksum && !f.wrongAddress && f.status == 0 &&
                 std::max(0, f.delayMs) + sent.plan.delayMs <= FaultMix::kMaxDelayMs;
    if (journal) journal(sent);
  }
}

void Bus::releaseLateAnswers(std::int64_t nowMs) {
  for (const PendingKey& key : late_) {
    // An empty node means takeDue() already sent it. Otherwise the node is put back with an
    // earlier time and its original sequence number.
    auto node = pending_.extract(key);
    if (node.empty()) continue; // already sent
    node.key().first = std::min(key.first, nowMs);
    pending_.insert(std::move(node));
  }
  late_.clear();
}

std::uint8_t Bus::otherAddressThan(std::uint8_t address) {
  // XOR with 0x80 always gives a different address, and it is used when there is no other module
  // to borrow one from.
  if (modules_.size() < 2) return static_cast<std::uint8_t>(address ^ 0x80);
  // Chooses uniformly among the other modules: with addresses 1, 2 and 3, address 2 and pick 1, it
  // returns 3.
  const std::size_t pick = static_cast<std::size_t>(mixRandom_.next() % (modules_.size() - 1));
  std::size_t seen = 0;
  for (const Module& other : modules_) {
    if (other.address() == address) continue;
    if (seen++ == pick) return other.address();
  }
  return static_cast<std::uint8_t>(address ^ 0x80);
}

link::Bytes Bus::queueFrame(Module& m, link::Bytes frame, std::int64_t dueMs, const AnswerPlan& plan) {
  const Faults& f = m.faults();
  link::Bytes delivery;
  delivery.reserve(f.garbageBetween + plan.noiseBytes + frame.size());
  while (delivery.size() < f.garbageBetween) {
    const auto b = static_cast<std::uint8_t>(garbage_.next());
    // Garbage never contains a marker byte, so it cannot pass headerAt() and pose as a frame.
    if (b != link::kMarker1 && b != link::kMarker2) delivery.push_back(b);
  }
  const link::Bytes noise = lineNoise(plan.noiseBytes, mixRandom_);
  delivery.insert(delivery.end(), noise.begin(), noise.end());
  // The offset of the frame within the delivery, used below to truncate inside the frame itself.
  const std::size_t frameAt = delivery.size();
  const std::uint8_t other = plan.damage == Damage::OtherAddress ? otherAddressThan(m.address()) : 0;
  const link::Bytes faulty = applyDamage(applyFrameFaults(std::move(frame), f), plan.damage, other, mixRandom_);
  delivery.insert(delivery.end(), faulty.begin(), faulty.end());

  if (plan.damage == Damage::Truncated) {
    const auto cut = cutPoints(faulty.size(), 2, mixRandom_);
    if (!cut.empty()) delivery.resize(frameAt + cut.front());
  }
  // A Late delivery goes out whole; the key is kept so that the next request can pull it forward.
  if (plan.damage == Damage::Late) {
    late_.push_back(queue(delivery, dueMs + kLateHoldMs));
    return delivery;
  }
  // The cut points split the delivery into plan.pieces parts, each part 0 to kMaxPieceGapMs after
  // the one before it.
  if (plan.pieces > 1) {
    std::int64_t at = dueMs;
    std::size_t from = 0;
    for (const std::size_t cut : cutPoints(delivery.size(), plan.pieces, mixRandom_)) {
      queue(slice(delivery, from, cut), at);
      at += static_cast<std::int64_t>(mixRandom_.next() % (FaultMix::kMaxPieceGapMs + 1));
      from = cut;
    }
    queue(slice(delivery, from, delivery.size()), at);
    return delivery;
  }

  // Without a plan split, the module's own splitAt fault sends the delivery in two parts
  // kSplitGapMs apart, provided the cut falls inside it.
  const auto cut = static_cast<std::size_t>(std::max(0, f.splitAt));
  if (cut > 0 && cut < delivery.size()) {
    queue(slice(delivery, 0, cut), dueMs);
    queue(slice(delivery, cut, delivery.size()), dueMs + kSplitGapMs);
  } else {
    queue(delivery, dueMs);
  }
  // Returns the bytes that go on the wire, which may differ from the frame the module built.
  return delivery;
}

Bus::PendingKey Bus::queue(link::Bytes bytes, std::int64_t dueMs) {
  // The sequence number breaks ties, so deliveries due at the same moment leave in the order they
  // were queued.
  const PendingKey key(dueMs, sequence_++);
  pending_.emplace(key, std::move(bytes));
  return key;
}

void Bus::emitPeriodicTexts(std::int64_t nowMs) {
  for (std::size_t i = 0; i < modules_.size(); ++i) {
    Module& m = modules_[i];
    const int period = m.config().textPeriodMs;
    if (period <= 0 || m.faults().silent || nextTextMs_[i] > nowMs) continue;
    const std::int64_t at = nextTextMs_[i];
    // The text is built for its scheduled time, not for now, and goes through queueFrame() with
    // the module's faults.
    queueFrame(m, m.textFrame(m.statusText(elapsedMs(at))), at);
    // Example: with a period of 1000, a text due at 1000 and a call at 5500, the next one is due
    // at max(2000, 5501) = 5501.
    nextTextMs_[i] = std::max(at + period, nowMs + 1); // after a long pause, one text and not a burst
  }
}

std::vector<link::Bytes> Bus::takeDue(std::int64_t nowMs) {
  start(nowMs);
  emitPeriodicTexts(nowMs);
  std::vector<link::Bytes> out;
  // Drains every delivery with a due time of nowMs or earlier, earliest first.
  while (!pending_.empty() && pending_.begin()->first.first <= nowMs) {
    out.push_back(std::move(pending_.begin()->second));
    pending_.erase(pending_.begin());
  }
  return out;
}

std::optional<std::int64_t> Bus::nextDueMs() const {
  std::optional<std::int64_t> next;
  if (!pending_.empty()) next = pending_.begin()->first.first;
  // Texts count only once start() has fixed their times.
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
  // Due at once and with the module's faults, but without a damage plan and without a journal
  // entry.
  queueFrame(*m, m->textFrame(text), nowMs);
  return true;
}

// The text schedule and the answer numbering are kept.
void Bus::clearPending() {
  pending_.clear();
  late_.clear();
  rx_.clear();
}

} // namespace bms::sim
