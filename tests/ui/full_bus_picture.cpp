// Drives the window as a user does on a bus of 64 modules behind a serial port (for example
// `bmsctl sim --modules 1-64 --baud 115200 --link /tmp/BUS --serial-reply`), with the real
// message boxes: Open Port, parallel mode, "Auto GetAddress", Yes, OK on the result, "Confirm",
// "Execute", Yes; then polls for SECONDS and saves a picture of the run-state page. Every box is
// clicked after it has been open for 400 ms. Prints the boxes, the polls and the largest gap
// between two ticks. Usage: ui_full_bus_picture PORT FILE.PNG [SECONDS] (under xvfb-run or offscreen).

#include <QAbstractButton>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>

#include "picture_support.h"
#include "ui/application.h"
#include "ui/settings_page.h"
#include "ui/telemetry_pages.h"

using namespace bms::ui::picture;

namespace {

// Clicks Yes or OK on a message box once it has been open for a while, as a person does.
class BoxClicker {
public:
  BoxClicker() {
    timer_.setInterval(50);
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
    timer_.start();
  }
  int shown = 0;

private:
  void look() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box != current_) {
      current_ = box;
      openFor_.start();
      if (box) {
        // The next box may be built where this one was: forget it once it closes.
        QObject::connect(box, &QDialog::finished, [this] { current_ = nullptr; });
        ++shown;
        std::printf("box: %s\n", box->text().toUtf8().constData());
      }
      return;
    }
    if (box && openFor_.elapsed() >= 400) {
      QAbstractButton* button = box->button(QMessageBox::Yes);
      if (!button) button = box->button(QMessageBox::Ok);
      if (button) button->click();
    }
  }

  QTimer timer_;
  QMessageBox* current_ = nullptr;
  QElapsedTimer openFor_;
};

} // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0); // lines as they come, also when piped
  bms::ui::Application application(argc, argv);
  if (argc != 3 && argc != 4) {
    std::fputs("usage: ui_full_bus_picture PORT FILE.PNG [SECONDS]\n", stderr);
    return 2;
  }
  const int seconds = argc == 4 ? std::atoi(argv[3]) : 70;

  QTemporaryDir folder;
  const auto appDir = bms::ui::toPath(folder.path());
  bms::link::PrivateProfile settings(appDir / "ParaSeting.ini");
  settings.write("CommSeting", "commset", argv[1]);
  settings.write("CommSeting", "baudrate", "115200");
  settings.save();
  bms::link::SystemClock clock;
  bms::ui::MainForm window(bms::app::AppFolders(appDir, appDir), clock); // the real message boxes
  BoxClicker clicker;

  QElapsedTimer sinceTick;
  qint64 largestGap = 0;
  long ticks = 0;
  window.addTickHandler([&] {
    if (sinceTick.isValid()) largestGap = std::max(largestGap, sinceTick.elapsed());
    sinceTick.start();
    ++ticks;
  });
  window.start();
  window.resize(1366, 768);
  window.show();
  runFor(1500); // the start's messages (missing Version.dat and ParaRecord.dat) are clicked away

  auto& state = window.state();
  bms::ui::SettingsPage& page = *window.telemetryPages()->settingsPage();
  child<QToolButton>(window, "TB_COMSwitch")->click();
  if (!state.linkState().portOpen) {
    std::fprintf(stderr, "port %s did not open\n", argv[1]);
    return 1;
  }
  child<QToolButton>(window, "TB_SingleConvert")->click();
  runFor(200);

  page.autoAddress()->click(); // the question is answered inside this call
  QElapsedTimer waited;
  waited.start();
  while ((state.telemetry().addressing.running() || QApplication::activeModalWidget()) && waited.elapsed() < 60000)
    runFor(100);
  std::printf("addressing: %d found in %lld ms; largest gap between ticks since start %lld ms\n",
              state.telemetry().foundModules, waited.elapsed(), largestGap);
  runFor(600);
  page.confirm()->click();
  child<QCheckBox>(window, "PC_All_Query")->click();

  const long ticksBefore = ticks;
  largestGap = 0;
  waited.restart();
  runFor(seconds * 1000);
  int stored = 0;
  for (int slot = 0; slot < 64; ++slot) stored += state.telemetry().table.record(slot).recordTime.empty() ? 0 : 1;
  std::printf("polling %lld ms: %d sent, %d timed out, %d modules stored; %ld ticks, largest gap %lld ms; %d boxes\n",
              waited.elapsed(), state.counters.sent, state.counters.timeouts, stored, ticks - ticksBefore, largestGap,
              clicker.shown);
  return save(window, argv[2]) ? 0 : 1;
}
