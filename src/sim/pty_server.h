#pragma once
// Serves a bus on a pseudo-terminal so that any serial program (the tool included) can open the
// slave side as its port. The server keeps its own descriptor on the slave, in raw mode, so the
// terminal survives clients closing and reopening it; on Linux it also notices each new open and
// drops what was still queued for the previous client.
//
// Paced output holds each delivery for its time on the wire (10 bits a byte at the baud rate,
// back to back) and then writes it whole, so the client's receive events still match deliveries.
// Streamed output writes each byte once its time on the wire has passed, as a real line delivers
// them: the first bytes of a long answer arrive long before its last.
//
// A USB adapter between line and client can be modelled on top of streamed output: it hands on
// the bytes in packets of kAdapterPacket as they fill, and holds the tail of an answer (after the
// last full packet) for its latency timer before sending it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/bus.h"

namespace bms::sim {

enum class Pacing { Immediate, WholeDelivery, Streamed };

class PtyServer {
public:
  // Opens the pseudo-terminal; throws std::runtime_error when the system has none to give.
  PtyServer(Bus& bus, int baud, Pacing pacing);
  // paced: WholeDelivery, else Immediate.
  PtyServer(Bus& bus, int baud, bool paced)
      : PtyServer(bus, baud, paced ? Pacing::WholeDelivery : Pacing::Immediate) {}
  ~PtyServer();
  PtyServer(const PtyServer&) = delete;
  PtyServer& operator=(const PtyServer&) = delete;

  // The slave device clients open, e.g. /dev/pts/3.
  std::string path() const { return path_; }

  // Creates (or replaces an older symbolic link at) linkPath pointing at the slave device; the
  // link is removed again with the server. False when linkPath exists and is not a link, or on error.
  bool linkTo(const std::string& linkPath);

  // Serves until `stop` becomes true (checked at least every 20 ms). Uses the monotonic clock.
  void run(const std::atomic<bool>& stop);

  // Time on the wire of `bytes` at `baud`, in milliseconds.
  static double wireMs(std::size_t bytes, int baud);

  // Data bytes of one USB packet of an FTDI adapter (64 bytes less two of modem status).
  static constexpr std::size_t kAdapterPacket = 62;
  // Models an adapter whose latency timer is `ms` (streamed output only); negative: no adapter.
  void setAdapterLatency(int ms) { adapterLatencyMs_ = ms; }

private:
  bool clientOpened();

  Bus& bus_;
  int baud_;
  Pacing pacing_;
  int master_ = -1;
  int slave_ = -1;
  int watch_ = -1; // inotify descriptor on Linux, else -1
  std::string path_;
  std::string link_;
  int adapterLatencyMs_ = -1;
};

} // namespace bms::sim
