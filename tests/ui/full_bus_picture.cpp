// Drives the window as a user does on a bus of 64 modules behind a serial port (for example
// `bmsctl sim --modules 1-64 --baud 115200 --link /tmp/BUS`), with the real
// message boxes: Open Port, parallel mode, "Auto GetAddress", Yes, OK on the result, "Confirm",
// "Execute", Yes; then polls for SECONDS and saves a picture of the run-state page. Every box is
// clicked after it has been open for 400 ms. Prints the boxes, the polls and the largest gap
// between two ticks. Usage: ui_full_bus_picture PORT FILE.PNG [SECONDS] [--line-speed]
// (under xvfb-run or offscreen).
//
// With --line-speed the settings page's "as fast as the line allows" is ticked before "Confirm", the
// trends page of module 1, the run-state page, the bus overview and then every other page the tool
// bar shows while polling take turns on the screen for 30 s each, and every 30 s a line reports the
// page shown, the round time of the last 30 s beside the wire time of a round (64 requests and 0x92
// answers at 10 bits a byte), the process's CPU share of one core and its CPU per record (all
// threads, and the window thread alone), its resident memory and the paints of the last 30 s (all
// widgets per second, and the widgets painted most). --page NAME (before --line-speed) keeps that
// one page on the screen throughout, for a long run. Polling then runs in the event loop itself,
// woken by each event as in the application. --history (anywhere) first puts an hour of module 1's
// records in the record log, so that the trends page follows a full span from the start.

#include <QAbstractButton>
#include <QTabWidget>
#include <algorithm>
#include <array>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "link/command_catalogue.h"
#include "link/frame.h"
#include "picture_support.h"
#include "seeded_history.h"
#include "sim/pty_server.h"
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

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU time of the calling thread (the window thread when called from main).
double threadCpuSeconds() {
  timespec spent{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
  return static_cast<double>(spent.tv_sec) + static_cast<double>(spent.tv_nsec) / 1e9;
}

// Counts the paint events of every widget, by the widget's name (or class) and its parent's.
class PaintCounter : public QObject {
public:
  PaintCounter() { qApp->installEventFilter(this); }
  std::map<QString, long> counts;
  long total = 0;
  // The most painted widgets, "name n" each, and clears the counts.
  std::string takeTop(std::size_t shown) {
    std::vector<std::pair<long, QString>> sorted;
    for (const auto& [name, count] : counts) sorted.emplace_back(count, name);
    std::sort(sorted.rbegin(), sorted.rend());
    std::string text;
    for (std::size_t i = 0; i < std::min(shown, sorted.size()); ++i)
      text += (i ? ", " : "") + sorted[i].second.toStdString() + " " + std::to_string(sorted[i].first);
    counts.clear();
    total = 0;
    return text;
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
      const auto name = [](const QObject* object) {
        if (!object) return QString();
        return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                              : object->objectName();
      };
      ++counts[name(watched->parent()) + QLatin1Char('/') + name(watched)];
      ++total;
    }
    return false;
  }
};

double residentMb() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0); // lines as they come, also when piped
  bms::ui::Application application(argc, argv);
  bool history = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--history") == 0) {
      history = true;
      std::copy(argv + i + 1, argv + argc, argv + i);
      --argc;
      break;
    }
  const bool lineSpeed = argc >= 2 && std::strcmp(argv[argc - 1], "--line-speed") == 0;
  if (lineSpeed) --argc;
  const char* onlyPage = nullptr;
  if (lineSpeed && argc >= 3 && std::strcmp(argv[argc - 2], "--page") == 0) {
    onlyPage = argv[argc - 1];
    argc -= 2;
  }
  if (argc != 3 && argc != 4) {
    std::fputs("usage: ui_full_bus_picture PORT FILE.PNG [SECONDS] [[--page NAME] --line-speed] [--history]\n", stderr);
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
  if (history && !seedHour(window.state().folders().dataAccess(), clock, 1, 0)) return 1;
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
  if (lineSpeed) page.lineSpeed()->setChecked(true);
  page.confirm()->click();
  child<QCheckBox>(window, "PC_All_Query")->click();

  const long ticksBefore = ticks;
  largestGap = 0;
  waited.restart();
  if (!lineSpeed) {
    runFor(seconds * 1000);
  } else {
    runFor(1000); // the question is answered and the run-state page shown
    window.pageControl()->setCurrentWidget(child<QWidget>(window, "TS_Trends"));
    const int modules = std::max(1, state.telemetry().foundModules);
    const double wireRoundMs =
        modules * bms::sim::PtyServer::wireMs(bms::link::kBareQuerySize + bms::link::len::kSerialTelemetry + 4u, 115200);
    constexpr int kSampleMs = 30000;
    std::vector<QString> walk = {QStringLiteral("TS_Trends"), QStringLiteral("TS_RunState"),
                                 QStringLiteral("TS_BusOverview")};
    QTabWidget* pages = window.pageControl();
    for (int i = 0; i < pages->count(); ++i) {
      const QString name = pages->widget(i)->objectName();
      if (pages->isTabVisible(i) && std::find(walk.begin(), walk.end(), name) == walk.end()) walk.push_back(name);
    }
    if (onlyPage) walk = {QString::fromLatin1(onlyPage)};
    PaintCounter paints;
    for (int elapsed = 0; elapsed < seconds * 1000; elapsed += kSampleMs) {
      const QString shown = walk[static_cast<std::size_t>(elapsed / kSampleMs) % walk.size()];
      pages->setCurrentWidget(child<QWidget>(window, shown.toLatin1().constData()));
      const int sentBefore = state.counters.sent;
      const int timeoutsBefore = state.counters.timeouts;
      const double cpuBefore = cpuSeconds();
      const double windowCpuBefore = threadCpuSeconds();
      paints.takeTop(0);
      QElapsedTimer sample;
      sample.start();
      runEventLoopFor(kSampleMs);
      const double ms = static_cast<double>(sample.elapsed());
      const double rounds = static_cast<double>(state.counters.sent - sentBefore) / modules;
      const double roundMs = rounds > 0 ? ms / rounds : 0;
      const double cpu = cpuSeconds() - cpuBefore;
      const double windowCpu = threadCpuSeconds() - windowCpuBefore;
      const int records = std::max(1, (state.counters.sent - sentBefore) - (state.counters.timeouts - timeoutsBefore));
      const double paintsPerSecond = static_cast<double>(paints.total) * 1000.0 / ms;
      std::printf("at %4d s, %s: round %.0f ms, wire %.0f ms, ratio %.3f; CPU %.1f %% of a core (window thread "
                  "%.1f %%), %.0f us per record (window thread %.0f us); RSS %.1f MB; %d sent, %d timed out; "
                  "%.1f paints a second: %s\n",
                  (elapsed + kSampleMs) / 1000, shown.toLatin1().constData(), roundMs, wireRoundMs,
                  roundMs / wireRoundMs, 100.0 * cpu * 1000.0 / ms, 100.0 * windowCpu * 1000.0 / ms,
                  1e6 * cpu / records, 1e6 * windowCpu / records, residentMb(), state.counters.sent,
                  state.counters.timeouts, paintsPerSecond, paints.takeTop(6).c_str());
    }
    window.pageControl()->setCurrentWidget(child<QWidget>(window, "TS_RunState"));
    runFor(500);
  }
  int stored = 0;
  for (int slot = 0; slot < 64; ++slot) stored += state.telemetry().table.record(slot).recordTime.empty() ? 0 : 1;
  std::printf("polling %lld ms: %d sent, %d timed out, %d modules stored; %ld ticks, largest gap %lld ms; %d boxes\n",
              waited.elapsed(), state.counters.sent, state.counters.timeouts, stored, ticks - ticksBefore, largestGap,
              clicker.shown);
  return save(window, argv[2]) ? 0 : 1;
}
