// Saves pictures of the window saying what it does, for the documentation, on the simulated bus in
// real time: parallel polling of modules 1..8 while "Record frames" records the line (run-state
// page, the title with port, mode and round, the REC panel), then the capture replayed as the port
// (the replay banner; nothing logged). Usage:
//   ui_window_state_pictures RECORDING.PNG REPLAY.PNG
// (run under xvfb-run or offscreen; 1366x768 unless BMS_PICTURE_SIZE gives another size).

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>
#include <cstdio>

#include "link/port_settings.h"
#include "picture_support.h"
#include "ui/application.h"
#include "ui/settings_page.h"
#include "ui/telemetry_pages.h"

using namespace bms::ui::picture;

int main(int argc, char** argv) {
  bms::ui::Application application(argc, argv);
  if (argc != 3) {
    std::fputs("usage: ui_window_state_pictures RECORDING.PNG REPLAY.PNG\n", stderr);
    return 2;
  }
  PictureWindow picture;
  bms::ui::MainForm& window = *picture;
  window.portBackend().simulatorBus().module(6)->faults().silent = true;

  if (!openPortAndLogIn(window, 1)) return 1;
  child<QToolButton>(window, "TB_SingleConvert")->click();
  runFor(200);
  bms::ui::SettingsPage& settings = *window.telemetryPages()->settingsPage();
  for (int n = 1; n <= 8; ++n)
    if (!settings.box(n)->isChecked()) settings.box(n)->click();
  settings.confirm()->click();

  const std::filesystem::path capture = picture.folder() / "site.capture";
  picture.dialogs().saveFile = capture;
  QAction* record = child<QAction>(window, "M_RecordFrames");
  record->trigger();
  child<QCheckBox>(window, "PC_All_Query")->click();
  runFor(9500); // every module polled once, the round known
  if (!save(window, argv[1])) return 1;
  std::printf("title: %s\n", window.windowTitle().toStdString().c_str());

  child<QCheckBox>(window, "PC_All_Query")->click();
  record->trigger();
  runFor(300);

  // The capture as the port, as "Replay..." in the port dialog sets it.
  const std::string port = "replay:" + capture.string();
  if (auto error = window.state().session().reopenWith(bms::link::PortSettings::fromDialog(port, "115200"))) {
    std::fprintf(stderr, "%s\n", error->text().c_str());
    return 1;
  }
  // Each request releases what was recorded after it: the answers meet the polls that ask for them.
  window.portBackend().replay().speed = 0;
  window.refresh();
  child<QCheckBox>(window, "PC_All_Query")->click();
  runFor(4500);
  std::printf("title: %s\n", window.windowTitle().toStdString().c_str());
  return save(window, argv[2]) ? 0 : 1;
}
