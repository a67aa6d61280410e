// Saves pictures of the telemetry pages for the documentation, on the simulated bus in real time:
// port opened, parallel mode, automatic addressing (module 6 stays silent and is ticked by hand, so
// that one module shows the lost colour), the selection saved, the parallel poll run until every
// module has been coloured; then the run-state page, and the telemetry page after a one-shot query of
// module 2. Usage: ui_telemetry_pictures RUN_STATE.PNG TELEMETRY.PNG [DETAIL.PNG]
// (run under xvfb-run or offscreen).

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <cstdio>

#include "link/private_profile.h"
#include "link/system_clock.h"
#include "ui/application.h"
#include "ui/battery_gauge_widget.h"
#include "ui/battery_picture.h"
#include "ui/main_form.h"
#include "ui/module_detail_dialog.h"
#include "ui/qt_dialogs.h"
#include "ui/qt_text.h"
#include "ui/run_state_page.h"
#include "ui/settings_page.h"
#include "ui/telemetry_pages.h"

namespace {

// Every question answered Yes, messages printed instead of shown.
class UnattendedDialogs : public bms::ui::QtDialogs {
public:
  using QtDialogs::QtDialogs;
  bool askYesNo(const std::string& question) override {
    std::printf("question: %s -> Yes\n", question.c_str());
    return true;
  }
  void inform(const std::string& message) override { std::printf("message: %s\n", message.c_str()); }
};

void runFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
}

template <typename T> T* child(QWidget& window, const char* name) {
  T* found = window.findChild<T*>(QString::fromLatin1(name));
  if (!found) std::fprintf(stderr, "no %s\n", name);
  return found;
}

bool save(QWidget& widget, const char* file) {
  if (!widget.grab().save(QString::fromLocal8Bit(file), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", file);
    return false;
  }
  std::printf("%s: %dx%d\n", file, widget.width(), widget.height());
  return true;
}

} // namespace

int main(int argc, char** argv) {
  bms::ui::Application application(argc, argv);
  if (argc != 3 && argc != 4) {
    std::fputs("usage: ui_telemetry_pictures RUN_STATE.PNG TELEMETRY.PNG [DETAIL.PNG]\n", stderr);
    return 2;
  }
  QTemporaryDir folder;
  const auto appDir = bms::ui::toPath(folder.path());
  {
    bms::link::PrivateProfile settings(appDir / "ParaSeting.ini");
    settings.write("CommSeting", "commset", "SIM");
    settings.write("CommSeting", "baudrate", "115200");
    settings.save();
  }

  bms::link::SystemClock clock;
  UnattendedDialogs dialogs(nullptr);
  bms::ui::MainForm window(bms::app::AppFolders(appDir, appDir), clock, &dialogs);
  window.start();
  window.resize(1366, 768);
  window.show();
  runFor(300);

  auto& pages = *window.telemetryPages();
  bms::ui::SettingsPage& settings = *pages.settingsPage();
  window.portBackend().simulatorBus().module(6)->faults().silent = true;
  child<QToolButton>(window, "TB_COMSwitch")->click();
  child<QToolButton>(window, "TB_SingleConvert")->click();
  runFor(200);

  settings.autoAddress()->click();
  QElapsedTimer waited;
  waited.start();
  while (window.state().telemetry().addressing.running() && waited.elapsed() < 40000) runFor(100);
  settings.box(6)->click();
  settings.confirm()->click();
  runFor(200);

  child<QCheckBox>(window, "PC_All_Query")->click();
  // Eight modules at one a second: every picture coloured once, module 1 twice.
  runFor(10500);
  if (!save(window, argv[1])) return 1;

  if (argc == 4) {
    for (int slot = 0; slot < 8; ++slot) {
      if (!window.state().telemetry().showDetail(slot)) continue;
      bms::ui::ModuleDetailDialog* detail = pages.detailDialog();
      detail->show();
      runFor(300);
      const bool saved = save(*detail, argv[3]);
      detail->hide();
      if (!saved) return 1;
      break;
    }
  }

  child<QCheckBox>(window, "PC_All_Query")->click();
  runFor(600);
  child<QComboBox>(window, "TSBS_SeqNum")->setEditText(QStringLiteral("2"));
  child<QPushButton>(window, "TSBS_OnceQuery")->click();
  runFor(1500);
  window.pageControl()->setCurrentWidget(child<QWidget>(window, "TS_TSBS"));
  runFor(300);
  return save(window, argv[2]) ? 0 : 1;
}
