#pragma once
// The real serial line: QSerialPort at 8N1 with DTR and RTS asserted and no flow control. Received
// bytes go to onReceive on the thread that owns the port. The first error while open is taken as
// the port vanishing (a pulled USB adapter): the port is closed once and onLost reports it once.
// A port that does not open, or an adapter lost right after it opened, is reported with the way out
// where the system shows one (see open_advice.h).

#include <QObject>
#include <QSerialPort>
#include <chrono>
#include <functional>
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

  std::function<void(std::span<const std::uint8_t>)> onReceive;
  std::function<void(const link::Message& reason)> onLost;

private:
  void deliver();
  void handleError(QSerialPort::SerialPortError error);

  QSerialPort port_;
  bool configuring_ = false;
  std::chrono::steady_clock::time_point openedAt_;
  std::string name_; // as given to open()
};

} // namespace bms::serial
