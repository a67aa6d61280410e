#include "serial/qt_serial_port.h"

#include "link/message.h"
#include "serial/open_advice.h"

namespace bms::serial {

namespace {

// The system's text alone can mislead (a pseudo-terminal whose other end closed reads as
// "Inappropriate ioctl for device"), so the report says first what failed.
const char* kindOf(QSerialPort::SerialPortError error) {
  switch (error) {
  case QSerialPort::ResourceError: return BMS_TR("device removed or no longer available");
  case QSerialPort::ReadError: return BMS_TR("read failed");
  case QSerialPort::WriteError: return BMS_TR("write failed");
  case QSerialPort::PermissionError: return BMS_TR("access denied");
  case QSerialPort::DeviceNotFoundError: return BMS_TR("device not found");
  default: return BMS_TR("device error");
  }
}

} // namespace

QtSerialPort::QtSerialPort(QObject* parent) : QObject(parent) {
  connect(&port_, &QSerialPort::readyRead, this, [this] { deliver(); });
  connect(&port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) { handleError(e); });
}

std::optional<link::Message> QtSerialPort::open(const std::string& name, int baud) {
  if (port_.isOpen()) port_.close();
  port_.setPortName(QString::fromStdString(name));
  port_.setBaudRate(baud);
  port_.setDataBits(QSerialPort::Data8);
  port_.setParity(QSerialPort::NoParity);
  port_.setStopBits(QSerialPort::OneStop);
  // No XON/XOFF either way: binary frames carry 0x11 and 0x13, which the line would swallow.
  port_.setFlowControl(QSerialPort::NoFlowControl);
  if (!port_.open(QIODevice::ReadWrite)) {
    link::Message error(BMS_TR("Error opening serial port %1: %2"), name,
                        explainOpenFailure(name, link::Message::value(port_.errorString().toStdString())));
    port_.clearError();
    return error;
  }
  openedAt_ = std::chrono::steady_clock::now();
  name_ = name;
  // A pseudo-terminal has no modem lines; failing to set them there is expected, not a lost port.
  configuring_ = true;
  port_.setDataTerminalReady(true);
  port_.setRequestToSend(true);
  configuring_ = false;
  port_.clearError();
  return std::nullopt;
}

void QtSerialPort::close() {
  if (port_.isOpen()) port_.close();
  port_.clearError();
}

bool QtSerialPort::write(std::span<const std::uint8_t> bytes) {
  if (!port_.isOpen()) return false;
  const qint64 n = port_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  // Hand the bytes to the device now rather than at the next turn of an event loop the
  // command-line tool does not run; flush() does not block.
  port_.flush();
  return n == static_cast<qint64>(bytes.size());
}

bool QtSerialPort::waitForBytes(int ms) {
  if (!port_.isOpen()) return false;
  if (port_.bytesAvailable() == 0 && !port_.waitForReadyRead(ms)) return false;
  deliver();
  return true;
}

void QtSerialPort::deliver() {
  const QByteArray data = port_.readAll();
  if (data.isEmpty() || !onReceive) return;
  onReceive(std::span(reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())));
}

void QtSerialPort::handleError(QSerialPort::SerialPortError error) {
  if (configuring_ || error == QSerialPort::NoError || error == QSerialPort::TimeoutError ||
      error == QSerialPort::UnsupportedOperationError || !port_.isOpen())
    return;
  // Errors repeat in a tight loop once the device is gone; close first so they stop.
  const auto openFor = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - openedAt_);
  const link::Message reason = explainLoss(
      name_, link::Message(BMS_TR("%1 (%2)"), kindOf(error), port_.errorString().toStdString()), openFor.count());
  port_.close();
  port_.clearError();
  if (onLost) onLost(reason);
}

} // namespace bms::serial
