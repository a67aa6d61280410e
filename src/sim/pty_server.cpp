/*
 * Opens a pseudo-terminal, keeps its slave side open in raw mode, and in run() loops. Each pass
 * reads what clients wrote to the master and passes it to the bus. It then queues the bus's due
 * answers with wire-time schedules and writes them as the pacing allows. Each pass ends in poll,
 * timed to the next byte's wire time, the bus's next due time or the stop check. On Linux an
 * inotify watch on the slave path reports client opens, which drop stale output.
 */
#include "sim/pty_server.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/inotify.h>
#endif

namespace bms::sim {

namespace {

constexpr int kStopCheckMs = 20;

[[noreturn]] void fail(const char* what) {
  throw std::runtime_error(std::string("pseudo-terminal: ") + what + ": " + std::strerror(errno));
}

// Unlisted rates map to B9600, but baud_ keeps the requested value, so wire times still use it.
speed_t speedFor(int baud) {
  switch (baud) {
  case 1200: return B1200;
  case 2400: return B2400;
  case 4800: return B4800;
  case 19200: return B19200;
  case 38400: return B38400;
  case 57600: return B57600;
  case 115200: return B115200;
  default: return B9600;
  }
}

} // namespace

PtyServer::PtyServer(Bus& bus, int baud, Pacing pacing)
    : bus_(bus), baud_(baud > 0 ? baud : 9600), pacing_(pacing) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0) fail("posix_openpt");
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    ::close(master_);
    fail("grantpt/unlockpt");
  }
  const char* name = ::ptsname(master_);
  if (name == nullptr) {
    ::close(master_);
    fail("ptsname");
  }
  path_ = name;
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

  // Terminal settings made through this descriptor belong to the terminal itself, so clients
  // opening the path later find it already raw.
  slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) {
    ::close(master_);
    fail("open slave");
  }
  termios tio{};
  if (::tcgetattr(slave_, &tio) == 0) {
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&tio, speedFor(baud_));
    ::cfsetospeed(&tio, speedFor(baud_));
    ::tcsetattr(slave_, TCSANOW, &tio);
  }
#ifdef __linux__
  watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // The watch is added after the server's own open, so that open is never reported; if adding
  // fails, watch_ is -1 and client opens go unnoticed.
  if (watch_ >= 0 && ::inotify_add_watch(watch_, path_.c_str(), IN_OPEN) < 0) {
    ::close(watch_);
    watch_ = -1;
  }
#endif
}

PtyServer::~PtyServer() {
  if (!link_.empty()) {
    char target[512];
    // readlink does not terminate the text, hence the explicit length; the link is removed only
    // while it still points at this slave.
    const ssize_t n = ::readlink(link_.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == path_) ::unlink(link_.c_str());
  }
  if (watch_ >= 0) ::close(watch_);
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

bool PtyServer::linkTo(const std::string& linkPath) {
  struct stat st{};
  if (::lstat(linkPath.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) return false;
    if (::unlink(linkPath.c_str()) != 0) return false;
  }
  if (::symlink(path_.c_str(), linkPath.c_str()) != 0) return false;
  link_ = linkPath;
  return true;
}

double PtyServer::wireMs(std::size_t bytes, int baud) {
  // At 9600 baud one byte takes 10 * 1000 / 9600 ≈ 1.04 ms, and 100 bytes about 104 ms.
  return static_cast<double>(bytes) * 10.0 * 1000.0 / static_cast<double>(baud);
}

bool PtyServer::clientOpened() {
  bool opened = false;
#ifdef __linux__
  if (watch_ < 0) return false;
  // Each record is a header plus e->len name bytes, so the next record starts after both; reading
  // continues until the non-blocking descriptor is empty.
  alignas(inotify_event) char events[1024];
  for (;;) {
    const ssize_t n = ::read(watch_, events, sizeof events);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(events + at);
      if (e->mask & IN_OPEN) opened = true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
#endif
  return opened;
}

void PtyServer::run(const std::atomic<bool>& stop) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point origin = Clock::now();
  const auto nowMs = [origin] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - origin).count();
  };
  struct Outgoing {
    double startMs; // when its first bit goes on the wire
    double readyMs; // when its last byte has been on the wire
    link::Bytes bytes;
    std::size_t written = 0;
  };
  const double byteMs = wireMs(1, baud_);
  const bool streamed = pacing_ == Pacing::Streamed;
  std::deque<Outgoing> out;
  // When the simulated line finishes its last scheduled byte. Two 10-byte answers due at 100 ms at
  // 9600 baud get starts of 100 and about 110.4 ms.
  double lineFreeMs = 0;
  std::uint8_t buf[4096];

  while (!stop.load()) {
    const std::int64_t now = nowMs();

    // Read first, then look for a new client: whatever a new client sent is read after its open
    // was seen, so the flush below never eats an answer meant for it.
    link::Bytes received;
    for (;;) {
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n > 0) {
        received.insert(received.end(), buf, buf + n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      break;
    }
    // Discards bytes queued on the slave's input that no client has read yet, along with both
    // queues, and counts the line free from now.
    if (clientOpened()) {
      ::tcflush(slave_, TCIFLUSH);
      out.clear();
      bus_.clearPending();
      lineFreeMs = static_cast<double>(now);
    }
    if (!received.empty()) bus_.write(received, now);

    for (link::Bytes& d : bus_.takeDue(now)) {
      double start = static_cast<double>(now);
      double ready = start;
      // Immediate output is never delayed and leaves lineFreeMs untouched.
      if (pacing_ != Pacing::Immediate) {
        start = std::max(start, lineFreeMs);
        ready = start + wireMs(d.size(), baud_);
        lineFreeMs = ready;
      }
      out.push_back(Outgoing{start, ready, std::move(d)});
    }

    bool blocked = false;
    while (!out.empty()) {
      Outgoing& o = out.front();
      const double t = static_cast<double>(nowMs());
      std::size_t upTo = o.bytes.size();
      if (streamed) {
        // Only bytes whose wire time has passed: 5.2 ms after start at 9600 baud, floor(5.2 /
        // 1.04) = 4. With an adapter, a 100-byte answer goes out as 62 bytes, then 38 bytes once
        // readyMs plus the latency has passed.
        upTo = std::min(upTo, static_cast<std::size_t>(std::max(0.0, std::floor((t - o.startMs) / byteMs))));
        // Behind an adapter: whole packets as they fill, the tail once its latency timer has run out.
        if (adapterLatencyMs_ >= 0 && !(upTo == o.bytes.size() && t >= o.readyMs + adapterLatencyMs_))
          upTo -= upTo % kAdapterPacket;
      } else if (o.readyMs > t) {
        break;
      }
      // A partly written answer stays at the front until its last byte is out.
      if (o.written >= upTo) break;
      const ssize_t n = ::write(master_, o.bytes.data() + o.written, upTo - o.written);
      if (n < 0) {
        if (errno == EINTR) continue;
        blocked = true; // the client's side is full: wait until it reads
        break;
      }
      o.written += static_cast<std::size_t>(n);
      if (o.written == o.bytes.size()) out.pop_front();
    }

    const std::int64_t after = nowMs();
    std::int64_t timeout = kStopCheckMs;
    if (!out.empty() && !blocked) {
      const Outgoing& o = out.front();
      // Wakes when one more byte becomes writable, or when the whole answer is ready. With an
      // adapter: the next 62-byte boundary while full packets remain, else the tail's latency
      // expiry.
      double next = streamed ? o.startMs + static_cast<double>(o.written + 1) * byteMs : o.readyMs;
      if (streamed && adapterLatencyMs_ >= 0) {
        const std::size_t packets = o.bytes.size() - o.bytes.size() % kAdapterPacket;
        next = o.written < packets
                   ? o.startMs + static_cast<double>(o.written - o.written % kAdapterPacket + kAdapterPacket) * byteMs
                   : o.readyMs + adapterLatencyMs_;
      }
      // ceil keeps the wake-up from coming a fraction early.
      timeout = std::min<std::int64_t>(timeout, static_cast<std::int64_t>(std::ceil(next)) - after);
    }
    if (const auto next = bus_.nextDueMs()) timeout = std::min(timeout, *next - after);
    timeout = std::max<std::int64_t>(timeout, 0);

    // POLLOUT only while blocked; otherwise the writable master would wake poll on every pass.
    pollfd fds[2] = {{master_, static_cast<short>(POLLIN | (blocked ? POLLOUT : 0)), 0}, {watch_, POLLIN, 0}};
    ::poll(fds, watch_ >= 0 ? 2 : 1, static_cast<int>(timeout));
  }
}

} // namespace bms::sim
