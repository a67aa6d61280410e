// Saves a picture of the calibration page for the documentation, on the simulated bus in real time:
// port opened, module 1 logged in, engineering view; the coefficients read, a voltage sample with
// reference voltages typed beside it and the gains computed; six points of each direction typed
// and fitted.
// With a second file, also the ADC page after one query. With --language=English or
// --language=Chinese first, the window shows its texts in that language.
// Usage: ui_calibration_picture [--language=NAME] FILE.PNG [ADC.PNG] (run under xvfb-run or offscreen).

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "picture_support.h"
#include "ui/application.h"
#include "ui/language_menu.h"

using namespace bms::ui::picture;

int main(int argc, char** argv) {
  bms::ui::Application application(argc, argv);
  std::optional<bms::app::Language> language;
  if (argc > 1 && std::string_view(argv[1]).starts_with("--language=")) {
    const std::string_view name = std::string_view(argv[1]).substr(11);
    for (bms::app::Language l : bms::app::kLanguages)
      if (name == bms::app::languageValue(l)) language = l;
    if (!language) {
      std::fprintf(stderr, "unknown language %s\n", argv[1] + 11);
      return 2;
    }
    --argc;
    ++argv;
  }
  if (argc != 2 && argc != 3) {
    std::fputs("usage: ui_calibration_picture [--language=NAME] FILE.PNG [ADC.PNG]\n", stderr);
    return 2;
  }
  PictureWindow picture({QSize(1366, 740), std::nullopt, "qzkw"});
  bms::ui::MainForm& window = *picture;

  auto tool = [&](const char* name) {
    if (auto* b = window.findChild<QToolButton*>(QString::fromLatin1(name))) b->click();
    runFor(300);
  };
  auto push = [&](const char* name) {
    if (auto* b = window.findChild<QPushButton*>(QString::fromLatin1(name))) b->click();
    runFor(400);
  };
  tool("TB_COMSwitch");
  window.findChild<QComboBox*>(QStringLiteral("CB_ModuleAddr"))->setCurrentIndex(1);
  tool("TB_LOG");
  window.findChild<QAction*>(QStringLiteral("M_ConvertEdition"))->trigger();
  window.pageControl()->setCurrentIndex(static_cast<int>(bms::app::Page::Adjust));
  runFor(200);

  bms::calibration::CalibrationGrids& grids = window.state().calibration().grids;
  push("B_ReadKB");
  push("B_SampleV");
  // Reference voltages a little above what the module measured.
  for (int row = 1; row <= 17; ++row) {
    const int sampled = std::atoi(grids.voltage.cell(2, row).c_str());
    if (sampled > 0) grids.voltage.setCell(1, row, std::to_string(sampled + sampled / 400 + (row % 3)));
  }
  push("B_CalcVK");
  const int sampled[] = {100, 500, 2000, 5000, 10000, 20000};
  for (int i = 0; i < 6; ++i) {
    grids.sixPoint.setCell(1, 2 * i + 2, std::to_string(sampled[i]));
    grids.sixPoint.setCell(1, 2 * i + 1, std::to_string(sampled[i] + sampled[i] / 250 + 20 + (i == 3 ? 6 : 0)));
    grids.sixPoint.setCell(2, 2 * i + 2, std::to_string(sampled[i]));
    grids.sixPoint.setCell(2, 2 * i + 1, std::to_string(sampled[i] - sampled[i] / 500 - 12 + (i == 4 ? 4 : 0)));
  }
  push("B_CalcCKB");
  if (language) window.languageMenu().choose(*language);
  runFor(300);

  if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s: %dx%d\n", argv[1], window.width(), window.height());
  if (argc == 3) {
    window.pageControl()->setCurrentIndex(static_cast<int>(bms::app::Page::Tadc));
    push("B_ReadADC");
    if (!window.grab().save(QString::fromLocal8Bit(argv[2]), "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", argv[2]);
      return 1;
    }
    std::printf("%s: %dx%d\n", argv[2], window.width(), window.height());
  }
  return 0;
}
