#pragma once
// Shared by the programs that draw the documentation pictures: dialogs answered without a person,
// running the event loop for a while, finding a named widget.

#include <QApplication>
#include <QComboBox>
#include <QToolButton>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QSize>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "link/private_profile.h"
#include "link/system_clock.h"
#include "ui/main_form.h"
#include "ui/qt_dialogs.h"
#include "ui/qt_text.h"

namespace bms::ui::picture {

// Questions are answered Yes, messages printed instead of shown, the input box answered with
// `password` when one is set.
class UnattendedDialogs : public QtDialogs {
public:
  using QtDialogs::QtDialogs;
  std::string password;
  bool askYesNo(const link::Message& question) override {
    std::printf("question: %s -> Yes\n", question.text().c_str());
    return true;
  }
  void inform(const link::Message& message) override { std::printf("message: %s\n", message.text().c_str()); }
  std::optional<std::string> inputText(const link::Message& caption, const link::Message& prompt,
                                       const std::string& initial) override {
    if (!password.empty()) return password;
    return QtDialogs::inputText(caption, prompt, initial);
  }
  std::optional<std::string> inputSecret(const link::Message& caption, const link::Message& prompt) override {
    if (!password.empty()) return password;
    return QtDialogs::inputSecret(caption, prompt);
  }
  // The file a save box answers with, when one is set.
  std::optional<std::filesystem::path> saveFile;
  std::optional<std::filesystem::path> chooseSaveFile(const link::Message& title, const link::Message& filter,
                                                      const std::filesystem::path& folder) override {
    if (saveFile) return saveFile;
    return QtDialogs::chooseSaveFile(title, filter, folder);
  }
};

inline void runFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
}

// Runs the event loop for `ms` as the application does, asleep until the next event: a receive
// event is handled at once, not after runFor's pause (what a timing measurement needs).
inline void runEventLoopFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

template <typename T> T* child(QWidget& window, const char* name) {
  T* found = window.findChild<T*>(QString::fromLatin1(name));
  if (!found) std::fprintf(stderr, "no %s\n", name);
  return found;
}

inline bool save(QWidget& window, const char* file) {
  if (!window.grab().save(QString::fromLocal8Bit(file), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", file);
    return false;
  }
  std::printf("%s: %dx%d\n", file, window.width(), window.height());
  return true;
}

// Opens the port and logs in to the module at `address` through the tool bar, as a user does.
inline bool openPortAndLogIn(QWidget& window, int address) {
  auto* port = child<QToolButton>(window, "TB_COMSwitch");
  auto* addressBox = child<QComboBox>(window, "CB_ModuleAddr");
  auto* login = child<QToolButton>(window, "TB_LOG");
  if (!port || !addressBox || !login) return false;
  port->click();
  addressBox->setCurrentIndex(address);
  login->click();
  runFor(500);
  return true;
}

struct PictureOptions {
  QSize size{1366, 768}; // BMS_PICTURE_SIZE=WIDTHxHEIGHT in the environment overrides it
  std::optional<int> edition; // Version.dat written with it when set
  std::string password;       // answer to the engineering password box
};

// BMS_PICTURE_SIZE as "1024x768", when set and readable.
inline std::optional<QSize> sizeFromEnvironment() {
  const QStringList parts = qEnvironmentVariable("BMS_PICTURE_SIZE").split(QLatin1Char('x'));
  if (parts.size() != 2) return std::nullopt;
  bool wide = false, high = false;
  const QSize size(parts[0].toInt(&wide), parts[1].toInt(&high));
  if (!wide || !high || size.isEmpty()) return std::nullopt;
  return size;
}

// The window on the simulated bus "SIM" at 115200 baud, in a temporary application folder, started
// and shown at the picture's size.
class PictureWindow {
public:
  explicit PictureWindow(const PictureOptions& options = {}) {
    const auto appDir = toPath(folder_.path());
    link::PrivateProfile settings(appDir / "ParaSeting.ini");
    settings.write("CommSeting", "commset", "SIM");
    settings.write("CommSeting", "baudrate", "115200");
    settings.save();
    if (options.edition) {
      if (std::FILE* version = std::fopen((appDir / "Version.dat").string().c_str(), "wb")) {
        std::fputc(*options.edition, version);
        std::fclose(version);
      }
    }
    dialogs_.password = options.password;
    window_ = std::make_unique<MainForm>(app::AppFolders(appDir, appDir), clock_, &dialogs_);
    window_->start();
    window_->resize(sizeFromEnvironment().value_or(options.size));
    window_->show();
    runFor(300);
  }
  MainForm& operator*() { return *window_; }
  UnattendedDialogs& dialogs() { return dialogs_; }
  std::filesystem::path folder() const { return toPath(folder_.path()); }
  const link::SystemClock& clock() const { return clock_; }

private:
  QTemporaryDir folder_;
  link::SystemClock clock_;
  UnattendedDialogs dialogs_{nullptr};
  std::unique_ptr<MainForm> window_;
};

} // namespace bms::ui::picture
