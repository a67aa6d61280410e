#pragma once
// Finds whole frames in a growing byte stream by their marker and checksum, in stream order.
//
// Line noise holds false markers, and one in 256 of them passes the checksum by chance. So a
// candidate whose command and length are not a pair the command catalogue accepts is trusted
// only when nothing better overlaps it: a whole frame that starts inside it wins over it, and
// while a frame with an accepted pair is still arriving over it or inside it, the decision waits
// for those bytes. A frame with an accepted pair is handed on as soon as it is whole. A frame on
// its own with a length the catalogue does not accept is still handed on (validation reports it).
//
// Bytes that come after a pause longer than a frame may take (see append()) are not thrown away,
// since a reader that was held up delivers a frame's second half late although it arrived in time.
// Instead a candidate with bytes on both sides of such a pause is trusted no more than one with a
// pair the catalogue does not accept: the rest of a truncated frame joined to the start of the next
// answer cannot swallow that answer, even when the joined bytes pass the checksum by chance.
//
// The scan is incremental: bytes already examined are not examined again unless a candidate that
// was still arriving has become whole, and then only from that candidate (or from a whole one
// that waited).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

namespace bms::link {

class FrameScanner {
public:
  // Longest frame recognised: the size of the copy a frame is decoded from.
  static constexpr std::size_t kMaxFrameSize = 5000;

  // Adds received bytes. `afterPause`: the line was quiet for longer than a frame may pause before
  // they came, so a candidate that started before them is not trusted on its pair alone.
  void append(std::span<const std::uint8_t> bytes, bool afterPause = false) {
    if (bytes.empty()) return;
    if (afterPause && !empty()) pauses_.push_back(size_);
    if (store_.size() - size_ < bytes.size() + kPadding) grow(bytes.size());
    std::memcpy(store_.data() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
    if (size_ >= soonestEnd_) rescanFromWholeCandidate();
  }

  // The next whole frame, consumed by this call, or an empty span when there is none (a frame is
  // never empty). The span stays valid until the next append(), compact() or clear(). A plain span
  // rather than an optional: it comes back in registers, once per frame on the receive path.
  std::span<const std::uint8_t> next() {
    if (readyHead_ == ready_.size() && !scan()) return {};
    const Candidate c = ready_[readyHead_++];
    return std::span<const std::uint8_t>(store_.data() + c.start, c.total);
  }

  // Drops the bytes that no frame can still use, once enough have gathered to make it worth it:
  // keeps at most the longest frame plus the bytes appended since (and under kDropInOneGo more).
  void compact() {
    if (size_ < kDropInOneGo) return;
    const std::size_t used = firstKept();
    if (used >= kDropInOneGo) dropUsed(used);
  }
  void clear();

  // Bytes kept that a frame may still use.
  std::size_t size() const { return size_ - firstKept(); }

  // The fewest further bytes after which a frame can be whole, once the bytes appended so far have
  // been scanned (next() returned empty): the rest of the first frame still arriving, or what a
  // shortest frame lacks behind the bytes kept. A reader may sleep until that many have come.
  std::size_t bytesToWhole() const {
    if (readyHead_ < ready_.size() || !waiting_.empty()) return 1;
    if (soonestEnd_ != kNone && soonestEnd_ > size_) return soonestEnd_ - size_;
    const std::size_t kept = size();
    return kept < kShortestFrame ? kShortestFrame - kept : 1;
  }
  bool empty() const { return size() == 0; }

private:
  // Bytes before a marker that belong to its frame: address, two length bytes, board type, command.
  static constexpr std::size_t kBeforeMarker = 5;
  // A request without payload: address, length, board type, command, marker, checksum.
  static constexpr std::size_t kShortestFrame = 8;
  // Used bytes are released when this many have gathered, so small events do not shift the rest each time.
  static constexpr std::size_t kDropInOneGo = 4096;
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  // Bytes kept free behind the stream, so a search may load a whole block past its end.
  static constexpr std::size_t kPadding = 32;

  // The catalogue's accepted lengths by command, flattened for the scan: most codes accept one or two.
  struct LengthRule {
    static constexpr std::uint32_t kNone = 0x10000; // matches no 16-bit length
    bool anyLength = false;
    bool askCatalogue = false; // more lengths than kept here
    std::uint32_t lengths[2] = {kNone, kNone};
  };
  static const LengthRule* lengthRules();

  struct Candidate {
    std::size_t start = 0;
    std::size_t total = 0;
    std::size_t end() const { return start + total; }
  };

  void grow(std::size_t more);
  // A candidate still arriving has become whole: scan again from it.
  void rescanFromWholeCandidate();
  // Decides the candidate that has become whole where it stands when nothing waits on it; false
  // when it needs the scan again.
  bool decideInPlace(std::vector<Candidate>::iterator whole);
  // The first position in [from, end) holding both marker bytes (the second may lie at `end`), or `end`.
  std::size_t findMarker(std::size_t from, std::size_t end) const;
  // Examines markers until a frame is ready or the bytes run out; true when one is ready.
  bool scan();
  // Decides a whole candidate `c` that passed its checksum; returns where the marker search goes on.
  std::size_t decide(Candidate c);
  // The length field of the candidate whose marker is at `marker`.
  std::size_t lengthAt(std::size_t marker) const {
    return (std::size_t{store_[marker - 4]} << 8) | store_[marker - 3];
  }
  bool intact(Candidate c) const;
  // Whether the candidate may be handed on on its own: its command and length are a pair the
  // catalogue accepts, and it does not straddle a pause.
  bool trusted(Candidate c) const;
  bool innerFrameWins(Candidate outer, bool& innerStillArriving) const;
  // Returns where the marker search goes on.
  std::size_t handOn(Candidate c);
  void arrive(Candidate c);
  // Forgets the undecided candidates from `from` on, to scan again from there.
  void rewindTo(std::size_t from);
  // Where the bytes a frame may still use begin: those before are used.
  std::size_t firstKept() const {
    std::size_t keep = std::max(floor_, nextMarker_ - kBeforeMarker);
    if (!arriving_.empty()) keep = std::min(keep, arriving_.front().start);
    if (!waiting_.empty()) keep = std::min(keep, waiting_.front().start);
    if (readyHead_ < ready_.size()) keep = std::min(keep, ready_[readyHead_].start);
    return std::min(keep, size_);
  }
  void dropUsed(std::size_t drop);

  const LengthRule* rules_ = lengthRules(); // by command code
  std::vector<std::uint8_t> store_; // the first size_ bytes hold the stream kept
  std::size_t size_ = 0;
  std::size_t floor_ = 0;      // no frame starts before this: earlier bytes are used or dropped
  std::size_t nextMarker_ = kBeforeMarker; // where the marker search goes on
  std::vector<Candidate> arriving_; // candidates not yet whole, in stream order
  std::size_t soonestEnd_ = kNone;  // where the first of them becomes whole
  std::vector<Candidate> waiting_;  // whole candidates not trusted on their own, decision pending
  std::vector<Candidate> ready_;    // decided frames, returned by next() from readyHead_ on
  std::size_t readyHead_ = 0;
  std::vector<std::size_t> pauses_; // where bytes that came after a pause begin, ascending
};

} // namespace bms::link
