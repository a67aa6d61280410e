// Saves a picture of the page TS_AutoQuery for the documentation, on the simulated bus in real
// time: port opened, logged in to module 1, the automatic query run once a second for a few
// records. Usage: ui_auto_query_picture FILE.PNG (run under xvfb-run or offscreen).

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <cstdio>

#include "link/private_profile.h"
#include "link/system_clock.h"
#include "ui/application.h"
#include "ui/main_form.h"
#include "ui/qt_dialogs.h"
#include "ui/qt_text.h"

namespace {

// Messages printed instead of shown.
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

} // namespace

int main(int argc, char** argv) {
  bms::ui::Application application(argc, argv);
  if (argc != 2) {
    std::fputs("usage: ui_auto_query_picture FILE.PNG\n", stderr);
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

  auto* port = child<QToolButton>(window, "TB_COMSwitch");
  auto* address = child<QComboBox>(window, "CB_ModuleAddr");
  auto* login = child<QToolButton>(window, "TB_LOG");
  auto* interval = child<QLineEdit>(window, "CB_AutoQueryInterval");
  auto* autoQuery = child<QCheckBox>(window, "CB_AutoQuery");
  if (!port || !address || !login || !interval || !autoQuery) return 1;
  port->click();
  address->setCurrentIndex(1);
  login->click();
  runFor(1000);
  interval->setText(QStringLiteral("1"));
  autoQuery->click();
  window.pageControl()->setCurrentWidget(child<QWidget>(window, "TS_AutoQuery"));
  runFor(9500);
  std::printf("records: %u\n", window.state().recordLogging().autoQuery.recordCounter());

  if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s: %dx%d\n", argv[1], window.width(), window.height());
  return 0;
}
