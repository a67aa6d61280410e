#include "serial/qt_serial_port.h"

#include "serial/low_latency.h"
#include "link/message.h"
#include "serial/open_advice.h"

#if defined(Q_OS_UNIX)
#include <unistd.h>
#include <cerrno>
#endif
#if defined(Q_OS_LINUX)
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#endif

#include <QSocketNotifier>
#include <algorithm>
#include <cstring>
#include <thread>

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

#if defined(Q_OS_LINUX)
// Pseudo-terminal slaves have majors 136..143 (UNIX98_PTY_SLAVE_MAJOR and the seven after it).
bool isPseudoTerminal(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned m = major(st.st_rdev);
  return m >= 136 && m <= 143;
}
#endif

} // namespace

QtSerialPort::QtSerialPort(QObject* parent) : QObject(parent) {
  resume_.setSingleShot(true);
  resume_.setTimerType(Qt::PreciseTimer);
  connect(&resume_, &QTimer::timeout, this, [this] { resumeReading(); });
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
  readNotifier_ = nullptr;
  for (QSocketNotifier* n : port_.findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly))
    if (n->type() == QSocketNotifier::Read) readNotifier_ = n;
  name_ = name;
  // A pseudo-terminal has no modem lines; failing to set them there is expected, not a lost port.
  configuring_ = true;
  port_.setDataTerminalReady(true);
  port_.setRequestToSend(true);
  configuring_ = false;
  port_.clearError();
  minimum_ = kMinimumAtOpen;
  gateFd_ = -1;
#if defined(Q_OS_LINUX)
  if (termios tio{}; isPseudoTerminal(static_cast<int>(port_.handle())) && tcgetattr(static_cast<int>(port_.handle()), &tio) == 0) {
    static_assert(sizeof(termios) <= sizeof(settings_));
    std::memcpy(settings_.data(), &tio, sizeof tio);
    gateFd_ = static_cast<int>(port_.handle());
  }
  // An adapter that takes low latency hands on the tail of an answer after 1 ms instead of 16.
  requestLowLatency(static_cast<int>(port_.handle()));
#endif
  // The device behind a name such as /dev/serial/by-id/..., whose sysfs entry tells its timer: read
  // only until the device has been told about.
  if (onNote && !latencyTold_.count(name)) {
    std::error_code ec;
    const std::filesystem::path device = std::filesystem::canonical(name, ec);
    if (const auto advice = latencyAdvice(ec ? name : device.string())) {
      latencyTold_.insert(name);
      onNote(*advice);
    }
  }
  return std::nullopt;
}

void QtSerialPort::close() {
  resumeReading();
  // The terminal outlives this port (the other end keeps it): the next program finds it as it was.
  setMinimum(kMinimumAtOpen);
  gateFd_ = -1;
  if (port_.isOpen()) port_.close();
  port_.clearError();
}

void QtSerialPort::setMinimum(std::size_t bytes) {
  // Linux hands a terminal's bytes to read() in pieces of 64: with a minimum above that, a read
  // stops after the first piece and leaves the rest waiting. A longer answer is read in parts.
  bytes = bytes == kMinimumAtOpen ? bytes : std::clamp<std::size_t>(bytes, 1, 64);
  if (gateFd_ < 0 || bytes == minimum_) return;
#if defined(Q_OS_LINUX)
  termios tio{};
  std::memcpy(&tio, settings_.data(), sizeof tio);
  if (bytes != kMinimumAtOpen) {
    tio.c_cc[VMIN] = static_cast<cc_t>(bytes);
    tio.c_cc[VTIME] = 0; // readiness then waits for VMIN bytes; a non-blocking read still takes what is there
  }
  // TCSETS directly: the C library's tcsetattr reads the settings back around it.
  if (ioctl(gateFd_, TCSETS, &tio) != 0) return;
#endif
  minimum_ = bytes;
}

bool QtSerialPort::takePartial() {
  if (gateFd_ < 0 || minimum_ <= 1 || !port_.isOpen()) return false;
#if defined(Q_OS_LINUX)
  int held = 0;
  if (ioctl(gateFd_, FIONREAD, &held) != 0 || held <= 0) return false;
#endif
  setMinimum(1);
  return port_.isOpen() && (port_.bytesAvailable() > 0 || port_.waitForReadyRead(0));
}

bool QtSerialPort::write(std::span<const std::uint8_t> bytes) {
  if (!port_.isOpen()) return false;
  answerBegun_ = false;
  resumeReading(); // the answer to this request is watched for from its first byte
#if defined(Q_OS_UNIX)
  // A request of a few bytes goes to the device straight away: QSerialPort would buffer it and watch
  // the line for room to write, two more turns of the event loop for a write that does not block.
  // What the device does not take now is left to QSerialPort (queued after nothing of its own).
  if (port_.bytesToWrite() == 0) {
    ssize_t done = 0;
    do done = ::write(static_cast<int>(port_.handle()), bytes.data(), bytes.size());
    while (done < 0 && errno == EINTR);
    if (done > 0) bytes = bytes.subspan(static_cast<std::size_t>(done));
    if (bytes.empty()) return true;
  }
#endif
  const qint64 n = port_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  // Hand the bytes to the device now rather than at the next turn of an event loop the
  // command-line tool does not run; flush() does not block.
  port_.flush();
  return n == static_cast<qint64>(bytes.size());
}

std::chrono::microseconds QtSerialPort::timeToWhole() const {
  if (gateFd_ < 0 || !answerBegun_ || !wantedBytes || !port_.isOpen()) return {};
  const std::size_t wanted = wantedBytes();
  const qint32 baud = port_.baudRate();
  if (wanted <= 1 || baud <= 0) return {};
  std::size_t held = static_cast<std::size_t>(port_.bytesAvailable());
#if defined(Q_OS_LINUX)
  int inSystem = 0;
  if (ioctl(gateFd_, FIONREAD, &inSystem) == 0 && inSystem > 0) held += static_cast<std::size_t>(inSystem);
#endif
  if (held >= wanted) return {};
  // Ten bits a byte on an 8N1 line.
  return std::chrono::microseconds((wanted - held) * 10'000'000 / static_cast<std::size_t>(baud));
}

bool QtSerialPort::waitForBytes(int ms) {
  if (!port_.isOpen()) return false;
  // A look without waiting (the window's tick) belongs to the event loop: after it the line may be
  // paused again.
  blockingWait_ = ms > 0;
  const struct Unset {
    bool& flag;
    ~Unset() { flag = false; }
  } unset{blockingWait_};
  if (ms > 0) {
    const auto sleep = std::min<std::chrono::microseconds>(timeToWhole(), std::chrono::milliseconds(ms));
    if (sleep >= std::chrono::milliseconds(1)) {
      const auto start = std::chrono::steady_clock::now();
      std::this_thread::sleep_for(sleep);
      const auto slept = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      ms = std::max(0, ms - static_cast<int>(slept.count()));
    }
  }
  // A part of an answer held below the minimum is read too: the wait then did not find the line quiet.
  if (port_.bytesAvailable() == 0 && !port_.waitForReadyRead(ms) && !takePartial()) return false;
  deliver();
  return true;
}

void QtSerialPort::deliver() {
  const QByteArray data = port_.readAll();
  if (!data.isEmpty()) answerBegun_ = true;
  if (!data.isEmpty() && onReceive)
    onReceive(std::span(reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())));
  // The minimum serves the blocking wait only: in an event loop the paused read notifier already
  // keeps the line from waking the port before the answer can be whole, and each change of the
  // minimum is a call to the system.
  if (!blockingWait_) {
    pauseUntilWhole();
    return;
  }
  if (gateFd_ >= 0 && port_.isOpen()) setMinimum(wantedBytes ? wantedBytes() : 1);
}

void QtSerialPort::pauseUntilWhole() {
  const auto rest = timeToWhole();
  if (rest < std::chrono::milliseconds(1)) return;
  if (!readNotifier_ || !readNotifier_->isEnabled()) return;
  readNotifier_->setEnabled(false);
  paused_ = true;
  // To the nearest ms (the timer counts whole ms): rounded down, the port mostly woke before the
  // last bytes and once more for them; rounded up, the answer waited in the port, and the next
  // request with it, half a millisecond on average.
  resume_.start(std::chrono::round<std::chrono::milliseconds>(rest));
}

void QtSerialPort::resumeReading() {
  if (!paused_) return;
  paused_ = false;
  resume_.stop();
  if (readNotifier_ && port_.isOpen()) readNotifier_->setEnabled(true);
}

void QtSerialPort::handleError(QSerialPort::SerialPortError error) {
  if (configuring_ || error == QSerialPort::NoError || error == QSerialPort::TimeoutError ||
      error == QSerialPort::UnsupportedOperationError || !port_.isOpen())
    return;
  // Errors repeat in a tight loop once the device is gone; close first so they stop.
  const auto openFor = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - openedAt_);
  const link::Message reason = explainLoss(
      name_, link::Message(BMS_TR("%1 (%2)"), kindOf(error), port_.errorString().toStdString()), openFor.count());
  gateFd_ = -1;
  port_.close();
  port_.clearError();
  if (onLost) onLost(reason);
}

} // namespace bms::serial
