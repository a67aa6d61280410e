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
// The scan is incremental: bytes already examined are not examined again unless a candidate that
// was still arriving has become whole, and then only from that candidate (or from a whole one
// that waited).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace bms::link {

class FrameScanner {
public:
  // Longest frame recognised: the size of the copy a frame is decoded from.
  static constexpr std::size_t kMaxFrameSize = 5000;

  void append(std::span<const std::uint8_t> bytes);

  // The next whole frame, consumed by this call. The span stays valid until the next append(),
  // compact() or clear().
  std::optional<std::span<const std::uint8_t>> next();

  // Drops the bytes that no frame can still use. Keeps at most the longest frame plus the bytes
  // appended since the last compact() (and up to kDropInOneGo used bytes, released in one go).
  void compact();
  void clear();

  // Bytes kept that a frame may still use.
  std::size_t size() const { return buf_.size() - used_; }
  bool empty() const { return size() == 0; }

private:
  // Bytes before a marker that belong to its frame: address, two length bytes, board type, command.
  static constexpr std::size_t kBeforeMarker = 5;
  // Used bytes are released when this many have gathered, so small events do not shift the rest each time.
  static constexpr std::size_t kDropInOneGo = 4096;

  struct Candidate {
    std::size_t start = 0;
    std::size_t total = 0;
    std::size_t end() const { return start + total; }
  };

  // Examines markers until a frame is ready or the bytes run out; true when one is ready.
  bool scan();
  // Decides the candidate whose marker is at `marker`; returns where the marker search goes on.
  std::size_t examine(std::size_t marker);
  std::optional<Candidate> candidateAt(std::size_t marker) const;
  // The length field of the candidate whose marker is at `marker`.
  std::size_t lengthAt(std::size_t marker) const {
    return (std::size_t{buf_[marker - 4]} << 8) | buf_[marker - 3];
  }
  bool intact(const Candidate& c) const;
  // Whether the candidate's command and length are a pair the catalogue accepts.
  bool acceptedPair(const Candidate& c) const;
  bool innerFrameWins(const Candidate& outer, bool& innerStillArriving) const;
  void handOn(const Candidate& c);
  // Forgets the undecided candidates from `from` on, to scan again from there.
  void rewindTo(std::size_t from);

  std::vector<std::uint8_t> buf_;
  std::size_t used_ = 0;       // bytes at the front that no frame can use any more
  std::size_t floor_ = 0;      // no frame starts before this: earlier bytes are used or dropped
  std::size_t nextMarker_ = kBeforeMarker; // where the marker search goes on
  std::vector<Candidate> arriving_; // candidates not yet whole, in stream order
  std::vector<Candidate> waiting_;  // whole candidates with a pair not accepted, decision pending
  std::vector<Candidate> ready_;    // decided frames not yet returned by next(), in stream order
  std::size_t readyHead_ = 0;
};

} // namespace bms::link
