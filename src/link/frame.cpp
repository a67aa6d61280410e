#include "link/frame.h"

#include <cctype>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bms::link {

std::uint8_t checksum(std::span<const std::uint8_t> run) {
  const std::uint8_t* p = run.data();
  std::size_t left = run.size();
  std::uint64_t sum = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: the sum of absolute differences from zero adds eight bytes per half.
  __m128i halves = _mm_setzero_si128();
  for (; left >= 16; left -= 16, p += 16)
    halves = _mm_add_epi64(halves, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128()));
  sum = static_cast<std::uint64_t>(_mm_cvtsi128_si64(halves)) +
        static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves)));
#endif
  for (; left > 0; --left) sum += *p++;
  return static_cast<std::uint8_t>(sum);
}

Bytes buildFrame(std::uint8_t address, std::uint8_t command, std::span<const std::uint8_t> payload) {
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
  frame.push_back(checksum(std::span(frame).subspan(1)));
  return frame;
}

Bytes bareQuery(std::uint8_t address, std::uint8_t command) { return buildFrame(address, command); }

Bytes buildResponse(std::uint8_t address, std::uint8_t command, std::uint8_t status,
                    std::span<const std::uint8_t> data) {
  Bytes payload;
  payload.reserve(data.size() + 1);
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
  const std::size_t total = std::size_t{lengthField(frame)} + 4;
  if (frame.size() < total) return false;
  return checksum(frame.subspan(1, total - 2)) == frame[total - 1];
}

std::string hexLine(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string line;
  line.reserve(bytes.size() * 3);
  for (std::uint8_t b : bytes) {
    line.push_back(kDigits[b >> 4]);
    line.push_back(kDigits[b & 0x0F]);
    line.push_back(' ');
  }
  return line;
}

std::optional<Bytes> parseHex(std::string_view text) {
  Bytes out;
  int pending = -1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r') {
      if (pending >= 0) return std::nullopt; // a lone digit between separators
      continue;
    }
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
  if (pending >= 0) return std::nullopt;
  return out;
}

} // namespace bms::link
