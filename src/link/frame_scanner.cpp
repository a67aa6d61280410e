#include "link/frame_scanner.h"

#include <algorithm>
#include <cstring>

#include "link/command_catalogue.h"
#include "link/frame.h"

namespace bms::link {

void FrameScanner::append(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  buf_.insert(buf_.end(), bytes.begin(), bytes.end());
  if (arriving_.empty()) return;
  const auto whole =
      std::find_if(arriving_.begin(), arriving_.end(), [&](const Candidate& c) { return c.end() <= buf_.size(); });
  if (whole == arriving_.end()) return;
  // Candidates before it stay undecided as they were; a waiting one may have waited for it.
  std::size_t from = whole->start;
  if (!waiting_.empty()) from = std::min(from, waiting_.front().start);
  rewindTo(from);
}

std::optional<std::span<const std::uint8_t>> FrameScanner::next() {
  if (readyHead_ == ready_.size() && !scan()) return std::nullopt;
  const Candidate c = ready_[readyHead_++];
  if (readyHead_ == ready_.size()) {
    ready_.clear();
    readyHead_ = 0;
  }
  return std::span<const std::uint8_t>(buf_.data() + c.start, c.total);
}

bool FrameScanner::scan() {
  const std::size_t n = buf_.size();
  std::size_t i = std::max(nextMarker_, floor_ + kBeforeMarker);
  while (i + 1 < n) {
    const void* hit = std::memchr(buf_.data() + i, kMarker1, n - 1 - i);
    if (!hit) {
      i = n - 1;
      break;
    }
    i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - buf_.data());
    if (buf_[i + 1] != kMarker2 || lengthAt(i) + 4 > kMaxFrameSize) {
      ++i;
      continue;
    }
    i = examine(i);
    if (readyHead_ < ready_.size()) {
      nextMarker_ = i;
      return true;
    }
  }
  nextMarker_ = std::max(i, nextMarker_);
  return false;
}

std::size_t FrameScanner::examine(std::size_t marker) {
  const auto c = candidateAt(marker);
  if (!c) return marker + 1;
  if (c->end() > buf_.size()) {
    arriving_.push_back(*c);
    return marker + 1;
  }
  if (!intact(*c)) return marker + 1;

  // A whole frame that starts inside a waiting candidate wins over it.
  if (!waiting_.empty())
    std::erase_if(waiting_, [&](const Candidate& w) { return w.start < c->start && c->start < w.end(); });

  if (acceptedPair(*c)) {
    handOn(*c);
    return c->end() + kBeforeMarker;
  }
  bool innerStillArriving = false;
  if (innerFrameWins(*c, innerStillArriving)) return marker + 1;
  const bool acceptedArrivingOver =
      std::any_of(arriving_.begin(), arriving_.end(), [this](const Candidate& a) { return acceptedPair(a); });
  if (innerStillArriving || acceptedArrivingOver || !waiting_.empty()) {
    waiting_.push_back(*c);
    return marker + 1;
  }
  handOn(*c);
  return c->end() + kBeforeMarker;
}

std::optional<FrameScanner::Candidate> FrameScanner::candidateAt(std::size_t marker) const {
  const std::size_t total = lengthAt(marker) + 4;
  if (total > kMaxFrameSize) return std::nullopt;
  return Candidate{marker - kBeforeMarker, total};
}

bool FrameScanner::acceptedPair(const Candidate& c) const {
  return responseInfo(buf_[c.start + 4]).accepts(static_cast<std::uint16_t>(c.total - 4));
}

bool FrameScanner::intact(const Candidate& c) const {
  return checksum(std::span(buf_.data() + c.start + 1, c.total - 2)) == buf_[c.end() - 1];
}

bool FrameScanner::innerFrameWins(const Candidate& outer, bool& innerStillArriving) const {
  const std::size_t n = buf_.size();
  // Markers of frames that start after outer.start and before its end, as far as they have arrived.
  std::size_t j = outer.start + kBeforeMarker + 1;
  const std::size_t last = std::min(outer.end() + kBeforeMarker - 1, n - 2);
  while (j <= last) {
    const void* hit = std::memchr(buf_.data() + j, kMarker1, last - j + 1);
    if (!hit) break;
    j = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - buf_.data());
    if (buf_[j + 1] == kMarker2) {
      if (const auto inner = candidateAt(j)) {
        if (inner->end() <= n) {
          if (intact(*inner)) return true;
        } else if (acceptedPair(*inner) && inner->end() <= outer.start + kMaxFrameSize) {
          // Waiting for it keeps the held bytes within one longest frame.
          innerStillArriving = true;
        }
      }
    }
    ++j;
  }
  return false;
}

void FrameScanner::handOn(const Candidate& c) {
  // Whatever waited is decided now: the ones that overlap c were dropped when c was found.
  if (!waiting_.empty()) {
    ready_.insert(ready_.end(), waiting_.begin(), waiting_.end());
    waiting_.clear();
  }
  ready_.push_back(c);
  arriving_.clear(); // each of them overlaps c
  floor_ = c.end();
}

void FrameScanner::rewindTo(std::size_t from) {
  std::erase_if(arriving_, [&](const Candidate& c) { return c.start >= from; });
  std::erase_if(waiting_, [&](const Candidate& c) { return c.start >= from; });
  nextMarker_ = from + kBeforeMarker;
}

void FrameScanner::compact() {
  std::size_t keep = std::max(floor_, nextMarker_ - kBeforeMarker);
  if (!arriving_.empty()) keep = std::min(keep, arriving_.front().start);
  if (!waiting_.empty()) keep = std::min(keep, waiting_.front().start);
  ready_.erase(ready_.begin(), ready_.begin() + static_cast<std::ptrdiff_t>(readyHead_));
  readyHead_ = 0;
  if (!ready_.empty()) keep = std::min(keep, ready_.front().start);
  keep = std::min(keep, buf_.size());
  used_ = keep;
  if (keep < kDropInOneGo) return;
  used_ = 0;

  buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(keep));
  floor_ = floor_ > keep ? floor_ - keep : 0;
  nextMarker_ -= keep;
  for (auto* list : {&arriving_, &waiting_, &ready_})
    for (Candidate& c : *list) c.start -= keep;
}

void FrameScanner::clear() {
  buf_.clear();
  used_ = 0;
  floor_ = 0;
  nextMarker_ = kBeforeMarker;
  arriving_.clear();
  waiting_.clear();
  ready_.clear();
  readyHead_ = 0;
}

} // namespace bms::link
