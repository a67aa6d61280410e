// Saves a picture of the window for the documentation: on the simulated bus, port opened and
// logged in to module 1 through the tool bar, the engineering view on and its Information page
// showing both logs. Usage: ui_window_picture FILE.PNG (run under xvfb-run or offscreen).

#include <QComboBox>
#include <QDir>
#include <QTabWidget>
#include <QToolButton>
#include <cstdio>

#include "app/dialogs.h"
#include "picture_support.h"
#include "ui/application.h"

using namespace bms::ui::picture;

int main(int argc, char** argv) {
  bms::ui::Application application(argc, argv);
  if (argc != 2) {
    std::fputs("usage: ui_window_picture FILE.PNG\n", stderr);
    return 2;
  }
  const QString file = QString::fromLocal8Bit(argv[1]);
  PictureWindow picture({QSize(1280, 720), 1, "qzkw"});
  bms::ui::MainForm& window = *picture;

  auto press = [&](const char* name) {
    if (auto* b = window.findChild<QToolButton*>(QString::fromLatin1(name))) b->click();
    runFor(300);
  };
  press("TB_COMSwitch");
  window.findChild<QComboBox*>(QStringLiteral("CB_ModuleAddr"))->setCurrentIndex(1);
  press("TB_LOG");
  window.portBackend().simulatorBus().sendText(1, "Module 1: cells balanced, 25 C", picture.clock().monotonicMs());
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
