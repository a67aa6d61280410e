// Saves a picture of the page TS_AutoQuery for the documentation, on the simulated bus in real
// time: port opened, logged in to module 1, the automatic query run once a second for a few
// records. Usage: ui_auto_query_picture FILE.PNG (run under xvfb-run or offscreen).

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <cstdio>

#include "picture_support.h"
#include "ui/application.h"

using namespace bms::ui::picture;

int main(int argc, char** argv) {
  bms::ui::Application application(argc, argv);
  if (argc != 2) {
    std::fputs("usage: ui_auto_query_picture FILE.PNG\n", stderr);
    return 2;
  }
  PictureWindow picture;
  bms::ui::MainForm& window = *picture;

  auto* interval = child<QLineEdit>(window, "CB_AutoQueryInterval");
  auto* autoQuery = child<QCheckBox>(window, "CB_AutoQuery");
  if (!interval || !autoQuery || !openPortAndLogIn(window, 1)) return 1;
  runFor(500);
  interval->setText(QStringLiteral("1"));
  autoQuery->click();
  window.pageControl()->setCurrentWidget(child<QWidget>(window, "TS_AutoQuery"));
  runFor(9500);
  std::printf("records: %u\n", window.state().recordLogging().autoQuery.recordCounter());

  return save(window, argv[1]) ? 0 : 1;
}
