// Saves a picture of the window for the documentation: on the simulated bus, port opened and
// logged in to module 1 through the tool bar, the engineering view on and its Information page
// showing both logs. Usage: ui_window_picture FILE.PNG (run under xvfb-run or offscreen).

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <cstdio>

#include "app/dialogs.h"
#include "link/private_profile.h"
#include "link/system_clock.h"
#include "ui/application.h"
#include "ui/main_form.h"
#include "ui/qt_dialogs.h"
#include "ui/qt_text.h"

namespace {

// Message boxes as usual, but the password box is answered.
class PasswordDialogs : public bms::ui::QtDialogs {
public:
  using QtDialogs::QtDialogs;
  std::optional<std::string> inputText(const std::string&, const std::string&, const std::string&) override {
    return std::string("qzkw");
  }
};

void runFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
}

} // namespace

int main(int argc, char** argv) {
  bms::ui::Application application(argc, argv);
  if (argc != 2) {
    std::fputs("usage: ui_window_picture FILE.PNG\n", stderr);
    return 2;
  }
  const QString file = QString::fromLocal8Bit(argv[1]);
  QTemporaryDir folder;
  const auto appDir = bms::ui::toPath(folder.path());
  {
    bms::link::PrivateProfile settings(appDir / "ParaSeting.ini");
    settings.write("CommSeting", "commset", "SIM");
    settings.write("CommSeting", "baudrate", "115200");
    settings.save();
  }
  std::FILE* version = std::fopen((appDir / "Version.dat").string().c_str(), "wb");
  if (version) {
    std::fputc(1, version);
    std::fclose(version);
  }

  bms::link::SystemClock clock;
  PasswordDialogs dialogs(nullptr);
  bms::ui::MainForm window(bms::app::AppFolders(appDir, appDir), clock, &dialogs);
  window.start();
  window.resize(1280, 720);
  window.show();
  runFor(300);

  auto press = [&](const char* name) {
    if (auto* b = window.findChild<QToolButton*>(QString::fromLatin1(name))) b->click();
    runFor(300);
  };
  press("TB_COMSwitch");
  window.findChild<QComboBox*>(QStringLiteral("CB_ModuleAddr"))->setCurrentIndex(1);
  press("TB_LOG");
  window.portBackend().simulatorBus().sendText(1, "Module 1: cells balanced, 25 C", clock.monotonicMs());
  runFor(300);
  window.findChild<QAction*>(QStringLiteral("M_ConvertEdition"))->trigger();
  window.pageControl()->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("TS_Info")));
  press("TB_LOG"); // logout and in again: a few more frames in the logs
  press("TB_LOG");
  runFor(500);

  if (!window.grab().save(file, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s: %dx%d\n", argv[1], window.width(), window.height());
  return 0;
}
