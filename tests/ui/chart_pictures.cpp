// Saves pictures of the chart pages for the documentation, on the simulated bus in real time. The
// record log first gets an hour of module 1's records (as an earlier run would have left them); then
// in single mode the automatic query of module 1 runs for a while (telemetry page with its cell bars,
// trends page with that hour and the new points), and in parallel mode modules 1..8 are polled as
// fast as the line allows (bus overview). Usage:
//   ui_chart_pictures TELEMETRY.PNG TRENDS.PNG OVERVIEW.PNG [WIDTHxHEIGHT]
// (run under xvfb-run or offscreen; 1366x768 unless a size is given).

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <cstdio>

#include "picture_support.h"
#include "seeded_history.h"
#include "ui/application.h"
#include "ui/settings_page.h"
#include "ui/telemetry_pages.h"

using namespace bms::ui::picture;

namespace {

void showPage(bms::ui::MainForm& window, const char* name) {
  window.pageControl()->setCurrentWidget(child<QWidget>(window, name));
  runFor(600);
}

} // namespace

int main(int argc, char** argv) {
  bms::ui::Application application(argc, argv);
  if (argc != 4 && argc != 5) {
    std::fputs("usage: ui_chart_pictures TELEMETRY.PNG TRENDS.PNG OVERVIEW.PNG [WIDTHxHEIGHT]\n", stderr);
    return 2;
  }
  PictureOptions options;
  if (argc == 5 && std::sscanf(argv[4], "%dx%d", &options.size.rwidth(), &options.size.rheight()) != 2) return 2;
  PictureWindow picture(options);
  bms::ui::MainForm& window = *picture;
  if (!seedHour(window.state().folders().dataAccess(), picture.clock())) return 1;

  if (!openPortAndLogIn(window, 1)) return 1;
  child<QLineEdit>(window, "CB_AutoQueryInterval")->setText(QStringLiteral("1"));
  child<QCheckBox>(window, "CB_AutoQuery")->click();
  runFor(8000);
  showPage(window, "TS_TSBS");
  if (!save(window, argv[1])) return 1;
  showPage(window, "TS_Trends");
  runFor(1500);
  if (!save(window, argv[2])) return 1;
  child<QCheckBox>(window, "CB_AutoQuery")->click();
  runFor(300);

  child<QToolButton>(window, "TB_SingleConvert")->click();
  runFor(300);
  bms::ui::SettingsPage& settings = *window.telemetryPages()->settingsPage();
  for (int n = 1; n <= 8; ++n) settings.box(n)->setChecked(true);
  settings.lineSpeed()->setChecked(true);
  settings.confirm()->click();
  child<QCheckBox>(window, "PC_All_Query")->click();
  runFor(4000);
  showPage(window, "TS_BusOverview");
  return save(window, argv[3]) ? 0 : 1;
}
