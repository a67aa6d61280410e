// Saves a picture of the page TS_HisAlarm for the documentation, on the simulated bus in real time:
// port opened, logged in to module 1, all records fetched, the version read.
// Usage: ui_alarm_picture FILE.PNG (run under xvfb-run or offscreen).

#include <QPushButton>
#include <QTabWidget>

#include "picture_support.h"
#include "ui/application.h"

using namespace bms::ui::picture;

int main(int argc, char** argv) {
  bms::ui::Application application(argc, argv);
  if (argc != 2) {
    std::fputs("usage: ui_alarm_picture FILE.PNG\n", stderr);
    return 2;
  }
  PictureWindow picture;
  bms::ui::MainForm& window = *picture;

  auto* fetchAll = child<QPushButton>(window, "GetHisAlarm");
  if (!fetchAll || !openPortAndLogIn(window, 1)) return 1;
  window.pageControl()->setCurrentWidget(child<QWidget>(window, "TS_HisAlarm"));
  fetchAll->click();
  runFor(1500);
  return save(window, argv[1]) ? 0 : 1;
}
