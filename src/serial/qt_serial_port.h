#pragma once
// The real serial line: QSerialPort at 8N1 with DTR and RTS asserted and no flow control. Received
// bytes go to onReceive on the thread that owns the port. The first error while open is taken as
// the port vanishing (a pulled USB adapter): the port is closed once and onLost reports it once.
// A port that does not open, or an adapter lost right after it opened, is reported with the way out
// where the system shows one (see open_advice.h).
//
// On a pseudo-terminal, which hands on every byte as it comes, the port is read when an answer can
// be whole rather than at every byte: in waitForBytes(), `wantedBytes` (the receiver's count of bytes
// still missing) becomes the line's minimum for readiness (VMIN), and whatever part has come is still
// read at every waitForBytes() and readAvailable(), so a wait comes back empty only on a quiet line. Adapters and
// UARTs deliver in packets or FIFO chunks already, and a change of VMIN would make their drivers
// program the chip again, so they are read as before.
// A pseudo-terminal wakes a reader at every write of its other end, whatever the minimum, so once an
// answer is under way the port does not watch the line while the missing bytes are still on the wire
// at the line's speed, then reads them in one go: without an event loop (waitForBytes) it sleeps that
// long; in an event loop it pauses its read notifier and a timer resumes it (readAvailable() still
// reads what has come, and pauses again for the rest).

#include <QObject>
#include <QPointer>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTimer>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "link/serial_port.h"

namespace bms::serial {

class QtSerialPort : public QObject, public link::SerialPort {
  Q_OBJECT
public:
  explicit QtSerialPort(QObject* parent = nullptr);

  std::optional<link::Message> open(const std::string& name, int baud) override;
  void close() override;
  bool write(std::span<const std::uint8_t> bytes) override;

  // Blocks up to `ms` for bytes and delivers them (for the command-line tool, which has no event loop).
  bool waitForBytes(int ms);
  // Delivers what the system holds for the port now, without waiting and without an event loop.
  void readAvailable() { waitForBytes(0); }
  // On a pseudo-terminal, once bytes came after the last write: the time the bytes a frame still
  // lacks (beyond those the system holds) take on the wire at the line's speed; before that no frame
  // can be whole. Zero otherwise (before an answer begins, the receiver may still count on a frame
  // that noise began, and the answer may be shorter).
  std::chrono::microseconds timeToWhole() const;

  std::function<void(std::span<const std::uint8_t>)> onReceive;
  std::function<void(const link::Message& reason)> onLost;
  // Once per device, after it opened: an adapter whose latency timer stays above 1 ms (see low_latency.h).
  std::function<void(const std::string& text)> onNote;
  // Bytes the receiver still needs before a frame can be whole (asked after every delivery); unset: 1.
  std::function<std::size_t()> wantedBytes;

private:
  void deliver();
  // In an event loop, after a delivery: stops watching the line until the rest of the answer can
  // be whole; resumeReading() watches it again.
  void pauseUntilWhole();
  void resumeReading();
  // Sets the bytes the system holds before the port reads as ready.
  void setMinimum(std::size_t bytes);
  // Reads a part of an answer held below the minimum; true when there was one.
  bool takePartial();
  void handleError(QSerialPort::SerialPortError error);

  QSerialPort port_;
  bool configuring_ = false;
  std::chrono::steady_clock::time_point openedAt_;
  std::string name_; // as given to open()
  int gateFd_ = -1;   // the pseudo-terminal whose minimum is set, or -1
  // Stands for the minimum the terminal had at open (the settings kept below).
  static constexpr std::size_t kMinimumAtOpen = 0;
  std::size_t minimum_ = kMinimumAtOpen;
  bool answerBegun_ = false; // bytes came since the last write
  bool blockingWait_ = false; // inside waitForBytes: deliveries come from it, not from the event loop
  // QSerialPort's own read notifier (its child, made at open), looked up once per open.
  QPointer<QSocketNotifier> readNotifier_;
  bool paused_ = false; // the read notifier is off until resume_ ends the pause
  QTimer resume_;
  // The pseudo-terminal's settings as opened (a struct termios): a change of the minimum is then one
  // call to the system instead of four.
  alignas(8) std::array<unsigned char, 64> settings_{};
  std::set<std::string> latencyTold_; // devices whose latency timer was told
};

} // namespace bms::serial
