#include "link/frame_scanner.h"

#include <array>
#include <bit>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "link/command_catalogue.h"
#include "link/frame.h"

namespace bms::link {

const FrameScanner::LengthRule* FrameScanner::lengthRules() {
  static const std::array<LengthRule, 256> rules = [] {
    std::array<LengthRule, 256> table{};
    for (std::size_t code = 0; code < table.size(); ++code) {
      const ResponseInfo& info = responseInfo(static_cast<std::uint8_t>(code));
      LengthRule& rule = table[code];
      rule.anyLength = info.acceptance == Acceptance::AnyLength;
      if (info.acceptance != Acceptance::Lengths) continue;
      rule.askCatalogue = info.lengths.size() > std::size(rule.lengths);
      std::copy_n(info.lengths.begin(), std::min(info.lengths.size(), std::size(rule.lengths)), rule.lengths);
    }
    return table;
  }();
  return rules.data();
}

bool FrameScanner::trusted(Candidate c) const {
  const std::uint8_t code = store_[c.start + 4];
  const auto length = static_cast<std::uint16_t>(c.total - 4);
  const LengthRule& rule = rules_[code];
  const bool accepted = rule.anyLength || length == rule.lengths[0] || length == rule.lengths[1] ||
                        (rule.askCatalogue && responseInfo(code).accepts(length));
  if (!accepted) return false;
  if (pauses_.empty()) return true;
  const auto pause = std::upper_bound(pauses_.begin(), pauses_.end(), c.start);
  return pause == pauses_.end() || *pause >= c.end();
}

namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Thirty-two positions a time where the processor has AVX2; chosen once at start-up.
__attribute__((target("avx2"))) std::size_t findMarkerWide(const std::uint8_t* data, std::size_t from,
                                                           std::size_t end) {
  const __m256i first = _mm256_set1_epi8(static_cast<char>(kMarker1));
  const __m256i second = _mm256_set1_epi8(static_cast<char>(kMarker2));
  for (std::size_t i = from; i < end; i += 32) {
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
    const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 1));
    const auto hits = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(here, first), _mm256_cmpeq_epi8(after, second))));
    if (hits != 0) return std::min(i + static_cast<std::size_t>(std::countr_zero(hits)), end);
  }
  return end;
}
const bool kWideMarkerSearch = __builtin_cpu_supports("avx2");
#endif

} // namespace

std::size_t FrameScanner::findMarker(std::size_t from, std::size_t end) const {
  const std::uint8_t* const data = store_.data();
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static_assert(kPadding >= 32);
  if (kWideMarkerSearch) return findMarkerWide(data, from, end);
#endif
#if defined(__SSE2__)
  // Both marker bytes compared at once, sixteen positions a time: a lone first byte in the data
  // costs nothing. The padding behind the stream keeps the loads inside the store.
  static_assert(kPadding >= 16);
  const __m128i first = _mm_set1_epi8(static_cast<char>(kMarker1));
  const __m128i second = _mm_set1_epi8(static_cast<char>(kMarker2));
  for (std::size_t i = from; i < end; i += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
    const auto hits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, first), _mm_cmpeq_epi8(after, second))));
    if (hits != 0) return std::min(i + static_cast<std::size_t>(std::countr_zero(hits)), end);
  }
  return end;
#else
  for (std::size_t i = from; i < end; ++i)
    if (data[i] == kMarker1 && data[i + 1] == kMarker2) return i;
  return end;
#endif
}

void FrameScanner::grow(std::size_t more) {
  store_.resize(std::max({size_ + more + kPadding, store_.size() * 2, 2 * kDropInOneGo}));
}

void FrameScanner::rescanFromWholeCandidate() {
  const auto whole =
      std::find_if(arriving_.begin(), arriving_.end(), [&](Candidate c) { return c.end() <= size_; });
  if (decideInPlace(whole)) return;
  // Candidates before it stay undecided as they were; a waiting one may have waited for it.
  std::size_t from = whole->start;
  if (!waiting_.empty()) from = std::min(from, waiting_.front().start);
  rewindTo(from);
}

bool FrameScanner::decideInPlace(std::vector<Candidate>::iterator whole) {
  // Mostly an answer split across receive events. When no decision waits on it, what the scan
  // found behind it still stands, so those bytes need not be searched again.
  if (!waiting_.empty() || readyHead_ != ready_.size()) return false;
  const Candidate c = *whole;
  if (!intact(c)) {
    arriving_.erase(whole);
  } else {
    if (!trusted(c)) return false;
    ready_.clear(); // every one was returned
    readyHead_ = 0;
    ready_.push_back(c);
    floor_ = c.end();
    nextMarker_ = std::max(nextMarker_, c.end() + kBeforeMarker);
    // The candidates that overlap it are gone (those before it still arriving reach past it);
    // those behind it stand.
    std::erase_if(arriving_, [&](Candidate a) { return a.start < c.end(); });
  }
  soonestEnd_ = kNone;
  for (const Candidate& a : arriving_) soonestEnd_ = std::min(soonestEnd_, a.end());
  if (size_ >= soonestEnd_) rescanFromWholeCandidate();
  return true;
}

bool FrameScanner::scan() {
  ready_.clear(); // every one was returned
  readyHead_ = 0;
  const std::size_t n = size_;
  std::size_t i = std::max(nextMarker_, floor_ + kBeforeMarker);
  while (i + 1 < n) {
    i = findMarker(i, n - 1);
    if (i == n - 1) break;
    const Candidate c{i - kBeforeMarker, lengthAt(i) + 4};
    if (c.total > kMaxFrameSize) {
      ++i;
      continue;
    }
    if (c.end() > n) {
      arrive(c);
      ++i;
      continue;
    }
    if (!intact(c)) {
      ++i;
      continue;
    }
    // Mostly a trusted frame with nothing waiting, handed on at once.
    i = waiting_.empty() && trusted(c) ? handOn(c) : decide(c);
    if (!ready_.empty()) {
      nextMarker_ = i;
      return true;
    }
  }
  nextMarker_ = std::max(i, nextMarker_);
  return false;
}

std::size_t FrameScanner::decide(Candidate c) {
  const std::size_t afterMarker = c.start + kBeforeMarker + 1;
  // A whole frame that starts inside a waiting candidate wins over it.
  if (!waiting_.empty())
    std::erase_if(waiting_, [&](const Candidate& w) { return w.start < c.start && c.start < w.end(); });

  if (trusted(c)) return handOn(c);
  bool innerStillArriving = false;
  if (innerFrameWins(c, innerStillArriving)) return afterMarker;
  const bool trustedArrivingOver =
      std::any_of(arriving_.begin(), arriving_.end(), [this](const Candidate& a) { return trusted(a); });
  if (innerStillArriving || trustedArrivingOver || !waiting_.empty()) {
    waiting_.push_back(c);
    return afterMarker;
  }
  return handOn(c);
}

bool FrameScanner::intact(Candidate c) const {
  return checksum(std::span(store_.data() + c.start + 1, c.total - 2)) == store_[c.end() - 1];
}

bool FrameScanner::innerFrameWins(Candidate outer, bool& innerStillArriving) const {
  const std::size_t n = size_;
  // Markers of frames that start after outer.start and before its end, as far as they have arrived.
  std::size_t j = outer.start + kBeforeMarker + 1;
  const std::size_t last = std::min(outer.end() + kBeforeMarker - 1, n - 2);
  while (j <= last) {
    j = findMarker(j, last + 1);
    if (j > last) break;
    const Candidate inner{j - kBeforeMarker, lengthAt(j) + 4};
    if (inner.total <= kMaxFrameSize) {
      if (inner.end() <= n) {
        if (intact(inner)) return true;
      } else if (trusted(inner) && inner.end() <= outer.start + kMaxFrameSize) {
        // Waiting for it keeps the held bytes within one longest frame.
        innerStillArriving = true;
      }
    }
    ++j;
  }
  return false;
}

std::size_t FrameScanner::handOn(Candidate c) {
  // Whatever waited is decided now: the ones that overlap c were dropped when c was found.
  if (!waiting_.empty()) {
    ready_.insert(ready_.end(), waiting_.begin(), waiting_.end());
    waiting_.clear();
  }
  ready_.push_back(c);
  arriving_.clear(); // each of them overlaps c
  soonestEnd_ = kNone;
  floor_ = c.end();
  return c.end() + kBeforeMarker;
}

void FrameScanner::arrive(Candidate c) {
  arriving_.push_back(c);
  soonestEnd_ = std::min(soonestEnd_, c.end());
}

void FrameScanner::rewindTo(std::size_t from) {
  // Both lists are in stream order: the candidates from `from` on are a tail.
  const auto dropFrom = [from](std::vector<Candidate>& list) {
    auto tail = list.end();
    while (tail != list.begin() && std::prev(tail)->start >= from) --tail;
    list.erase(tail, list.end());
  };
  dropFrom(arriving_);
  dropFrom(waiting_);
  soonestEnd_ = kNone;
  for (const Candidate& c : arriving_) soonestEnd_ = std::min(soonestEnd_, c.end());
  nextMarker_ = from + kBeforeMarker;
}

void FrameScanner::dropUsed(std::size_t drop) {
  ready_.erase(ready_.begin(), ready_.begin() + static_cast<std::ptrdiff_t>(readyHead_));
  readyHead_ = 0;
  std::memmove(store_.data(), store_.data() + drop, size_ - drop);
  size_ -= drop;
  floor_ = floor_ > drop ? floor_ - drop : 0;
  nextMarker_ -= drop;
  if (soonestEnd_ != kNone) soonestEnd_ -= drop;
  for (auto* list : {&arriving_, &waiting_, &ready_})
    for (Candidate& c : *list) c.start -= drop;
  // A pause at or before the first byte kept lies before every candidate still possible.
  pauses_.erase(pauses_.begin(), std::upper_bound(pauses_.begin(), pauses_.end(), drop));
  for (std::size_t& p : pauses_) p -= drop;
}

void FrameScanner::clear() {
  size_ = 0;
  floor_ = 0;
  nextMarker_ = kBeforeMarker;
  arriving_.clear();
  soonestEnd_ = kNone;
  waiting_.clear();
  ready_.clear();
  readyHead_ = 0;
  pauses_.clear();
}

} // namespace bms::link
