// Saves a picture of the window reconnecting: logged in to module 1 of a simulated bus on a
// pseudo-terminal, the bus goes away, and the status line counts the seconds of trying while the
// information log says the link was lost. Usage: ui_reconnect_picture FILE.PNG (offscreen or xvfb-run).

#include <QComboBox>
#include <QDir>
#include <QTabWidget>
#include <cstdio>

#include "link/port_settings.h"
#include "picture_support.h"
#include "ui/application.h"
#include "ui/pty_bus.h"

using namespace bms::ui::picture;

int main(int argc, char** argv) {
  bms::ui::Application application(argc, argv);
  if (argc != 2) {
    std::fputs("usage: ui_reconnect_picture FILE.PNG\n", stderr);
    return 2;
  }
  const QString file = QString::fromLocal8Bit(argv[1]);
  const std::string link = "/tmp/bms-bus-" + std::to_string(QCoreApplication::applicationPid());
  auto bus = std::make_unique<bms::ui::test::PtyBus>();
  if (!bus->linkTo(link)) return 1;
  PictureWindow picture({QSize(1280, 720), 1, "qzkw"});
  bms::ui::MainForm& window = *picture;
  window.state().session().reopenWith(bms::link::PortSettings::fromDialog(link, "115200"));
  window.refresh();
  window.findChild<QComboBox*>(QStringLiteral("CB_ModuleAddr"))->setCurrentIndex(1);
  window.state().session().toggleLogin();
  runFor(500);
  window.findChild<QAction*>(QStringLiteral("M_ConvertEdition"))->trigger();
  window.pageControl()->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("TS_Info")));
  bus->stop();
  runFor(3300);

  if (!window.grab().save(file, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s: %dx%d\n", argv[1], window.width(), window.height());
  return 0;
}
