// Saves pictures of the telemetry pages for the documentation, on the simulated bus in real time:
// port opened, parallel mode, automatic addressing (module 6 stays silent and is ticked by hand, so
// that one module shows the lost colour), the selection saved, the parallel poll run until every
// module has been coloured; then the run-state page, and the telemetry page after a one-shot query of
// module 2. Usage: ui_telemetry_pictures RUN_STATE.PNG TELEMETRY.PNG [DETAIL.PNG]
// (run under xvfb-run or offscreen).

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <cstdio>

#include "picture_support.h"
#include "ui/application.h"
#include "ui/battery_gauge_widget.h"
#include "ui/battery_picture.h"
#include "ui/module_detail_dialog.h"
#include "ui/run_state_page.h"
#include "ui/settings_page.h"
#include "ui/telemetry_pages.h"

using namespace bms::ui::picture;

int main(int argc, char** argv) {
  bms::ui::Application application(argc, argv);
  if (argc != 3 && argc != 4) {
    std::fputs("usage: ui_telemetry_pictures RUN_STATE.PNG TELEMETRY.PNG [DETAIL.PNG]\n", stderr);
    return 2;
  }
  PictureWindow picture;
  bms::ui::MainForm& window = *picture;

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
