/*
 * Builds and checks protocol frames and converts bytes to and from the log's hex text. buildFrame
 * lays out the header, payload and checksum, and bareQuery and buildResponse both go through it.
 * checksumIntact uses the length field to find the checksum byte. hexLine output parses back
 * through parseHex, and checksum adds sixteen bytes at a time where SSE2 is available.
 */
#include "link/frame.h"

#include <cctype>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bms::link {

// Both paths truncate the full sum to its low eight bits, so they give the same result.
std::uint8_t checksum(std::span<const std::uint8_t> run) {
  const std::uint8_t* p = run.data();
  std::size_t left = run.size();
#if defined(__SSE2__)
  if (left >= 16) {
    // The sum of absolute differences from zero adds eight bytes into each half of a register.
    const __m128i zero = _mm_setzero_si128();
    const auto sum16 = [&](const std::uint8_t* at) {
      return _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), zero);
    };
    __m128i even = zero, odd = zero; // two sums, so the additions of neighbouring blocks overlap
    // Each round adds thirty-two bytes, sixteen into each accumulator.
    for (; left >= 32; left -= 32, p += 32) {
      even = _mm_add_epi64(even, sum16(p));
      odd = _mm_add_epi64(odd, sum16(p + 16));
    }
    if (left >= 16) {
      even = _mm_add_epi64(even, sum16(p));
      left -= 16;
      p += 16;
    }
    if (left > 0) {
      // The run's last sixteen bytes, those already summed masked off: no byte-wise tail.
      alignas(16) static constexpr std::uint8_t kKeepLast[32] = {
          0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
      // For a 37-byte run, 32 bytes are summed first, leaving 5. This load takes bytes 21..36, and
      // the mask starting at kKeepLast + 5 zeroes the 11 lanes already counted.
      const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + left - 16));
      const __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeepLast + left));
      odd = _mm_add_epi64(odd, _mm_sad_epu8(_mm_and_si128(last, keep), zero));
    }
    const __m128i both = _mm_add_epi64(even, odd);
    // Adds the two 64-bit halves of the total, then keeps the low byte.
    return static_cast<std::uint8_t>(_mm_cvtsi128_si64(both) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(both, both)));
  }
#endif
  // Runs shorter than sixteen bytes, and builds without SSE2, are summed byte by byte.
  unsigned sum = 0;
  for (; left > 0; --left) sum += *p++;
  return static_cast<std::uint8_t>(sum);
}

Bytes buildFrame(std::uint8_t address, std::uint8_t command, std::span<const std::uint8_t> payload) {
  // Board, command and both markers make 4: an empty payload gives L = 4 and an 8-byte frame.
  const std::size_t length = 4 + payload.size();
  Bytes frame;
  frame.reserve(length + 4);
  frame.push_back(address);
  frame.push_back(static_cast<std::uint8_t>(length >> 8));
  frame.push_back(static_cast<std::uint8_t>(length & 0xFF));
  frame.push_back(kBoardType);
  frame.push_back(command);
  frame.push_back(kMarker1);
  frame.push_back(kMarker2);
  frame.insert(frame.end(), payload.begin(), payload.end());
  // Here the frame holds exactly bytes 1 .. L + 2, the range the checksum covers.
  frame.push_back(checksum(std::span(frame).subspan(1)));
  return frame;
}

Bytes bareQuery(std::uint8_t address, std::uint8_t command) { return buildFrame(address, command); }

Bytes buildResponse(std::uint8_t address, std::uint8_t command, std::uint8_t status,
                    std::span<const std::uint8_t> data) {
  Bytes payload;
  payload.reserve(data.size() + 1);
  // The status becomes the first payload byte, so the data starts at kResponseDataOffset.
  payload.push_back(status);
  payload.insert(payload.end(), data.begin(), data.end());
  return buildFrame(address, command, payload);
}

std::uint16_t lengthField(std::span<const std::uint8_t> frame) {
  if (frame.size() < 3) return 0;
  return static_cast<std::uint16_t>((frame[1] << 8) | frame[2]);
}

bool checksumIntact(std::span<const std::uint8_t> frame) {
  if (frame.size() < 3) return false;
  // For L = 4 the total is 8: frame[1..6] is summed and compared with frame[7]. Any bytes after
  // the total are ignored.
  const std::size_t total = std::size_t{lengthField(frame)} + 4;
  if (frame.size() < total) return false;
  return checksum(frame.subspan(1, total - 2)) == frame[total - 1];
}

std::string hexLine(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Three characters per byte, the blank after each digit pair already in place.
  std::string line(bytes.size() * 3, ' ');
  char* out = line.data();
  for (std::uint8_t b : bytes) {
    out[0] = kDigits[b >> 4];
    out[1] = kDigits[b & 0x0F];
    out += 3;
  }
  return line;
}

std::optional<Bytes> parseHex(std::string_view text) {
  Bytes out;
  int pending = -1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r') {
      // A separator after a single digit rejects the text, so "5 A" gives nothing.
      if (pending >= 0) return std::nullopt; // a lone digit between separators
      continue;
    }
    // A 0x prefix is skipped only before a byte's first digit: "0x0A,0x1B" yields 0A 1B.
    if (pending < 0 && c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
      ++i;
      continue;
    }
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::toupper(c) - 'A' + 10);
    if (pending < 0) {
      pending = digit;
    } else {
      out.push_back(static_cast<std::uint8_t>(pending * 16 + digit));
      pending = -1;
    }
  }
  // A trailing single digit is rejected; empty text yields an empty byte list.
  if (pending >= 0) return std::nullopt;
  return out;
}

} // namespace bms::link
