// The calibration and ADC pages in the engineering view on the simulated bus: the coefficients read
// into SG_VKB and written back through the grid, the click rule of the grid's editable cells, the
// five-point module's grid in the place of the six-point one, Load and Save only on the page, a
// single ADC query and the automatic ADC query with its locks.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <sstream>

#include "app/period_key.h"
#include "calibration/adc_reading.h"
#include "calibration/current_calibration.h"
#include "calibration/voltage_calibration.h"
#include "ui/adc_page.h"
#include "ui/calibration_page.h"
#include "ui/text_grid_model.h"
#include "ui/text_grid_view.h"
#include "ui/window_fixture.h"

namespace bms::ui::test {
namespace {

class CalibrationPagesTest : public WindowTest {
protected:
  void startEngineering() {
    startWindow();
    dialogs.inputs = {std::string("qzkw")};
    action("M_ConvertEdition")->trigger();
    ASSERT_TRUE(state().engineeringMode());
    openSimAndLogIn();
    pages()->setCurrentIndex(static_cast<int>(app::Page::Adjust));
  }
  QTabWidget* pages() { return find<QTabWidget>("PC_All"); }
  CalibrationPage* calibration() { return window->findChild<CalibrationPage*>(); }
  AdcPage* adc() { return window->findChild<AdcPage*>(); }
  sim::Module& module() { return *window->portBackend().simulatorBus().module(1); }
  QPushButton* push(const char* name) { return find<QPushButton>(name); }

  static QString cell(TextGridView* grid, int column, int row) {
    return grid->model()->index(row, column).data().toString();
  }
  // Types `text` into a cell as a user does: a click on the cell, then the edit. False when the
  // grid refused the edit.
  static bool type(TextGridView* grid, int column, int row, const QString& text) {
    const QModelIndex index = grid->model()->index(row, column);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    return grid->model()->setData(index, text);
  }
  // Clicks `button` and ticks until the module's reply has shown `done`.
  bool exchange(QPushButton* button, const std::function<bool()>& done) {
    button->click();
    return tickUntil(done);
  }
};

TEST_F(CalibrationPagesTest, CoefficientsReadIntoTheGridAndWrittenBackThroughIt) {
  startEngineering();
  TextGridView* vkb = calibration()->voltageGrid();
  ASSERT_TRUE(pages()->isTabVisible(static_cast<int>(app::Page::Adjust)));
  EXPECT_EQ(cell(vkb, 3, 0), "SEND VALUE OF K");

  ASSERT_TRUE(exchange(push("B_ReadKB"), [&] { return !cell(vkb, 3, 17).isEmpty(); }));
  for (int row = 1; row <= 17; ++row)
    EXPECT_EQ(cell(vkb, 3, row), QString::number(module().kb().voltageGain(static_cast<std::size_t>(row - 1))));
  EXPECT_EQ(calibration()->temperatureGain()->text(), QString::number(module().kb().temperatureGain(0)));

  // Only the measured column and the gains to write take typing.
  EXPECT_FALSE(type(vkb, 2, 1, "1234"));
  EXPECT_FALSE(type(vkb, 3, 1, "1234"));
  EXPECT_FALSE(type(vkb, 4, 0, "1234"));
  ASSERT_TRUE(type(vkb, 4, 1, "10153"));
  ASSERT_TRUE(type(vkb, 4, 6, "9987"));
  EXPECT_EQ(state().calibration().grids.voltage.cell(4, 6), "9987");
  // The temperature gain as typed, through the edit's key filter: a letter is refused with a message.
  QLineEdit* tempK = calibration()->temperatureGain();
  tempK->selectAll();
  QTest::keyClicks(tempK, "99x50");
  EXPECT_EQ(tempK->text(), "9950");
  messages(); // shown from the event loop
  EXPECT_EQ(dialogs.count(std::string(app::kInputNumeric)), 1u);

  ASSERT_TRUE(exchange(push("B_WriteKB"), [&] { return module().kb().voltageGain(0) == 10153; }));
  EXPECT_EQ(module().kb().voltageGain(5), 9987);
  EXPECT_EQ(module().kb().voltageGain(1), 10000); // column 4 empty: the gain read is sent again
  EXPECT_EQ(module().kb().temperatureGain(7), 9950);
  ASSERT_TRUE(state().calibration().lastBackup.has_value());
  EXPECT_TRUE(std::filesystem::exists(*state().calibration().lastBackup));

  // Read again: the module's new gains are the read column now.
  ASSERT_TRUE(exchange(push("B_ReadKB"), [&] { return cell(vkb, 3, 1) == "10153"; }));
  EXPECT_EQ(cell(vkb, 3, 6), "9987");

  // Save acts on this page only; its file holds the grid's gains to write.
  pages()->setCurrentIndex(static_cast<int>(app::Page::Tadc));
  button("TB_Save")->click();
  EXPECT_TRUE(dialogs.fileTitles.empty());
  pages()->setCurrentIndex(static_cast<int>(app::Page::Adjust));
  dialogs.files = {appDir / "KB" / "module1"};
  button("TB_Save")->click();
  ASSERT_EQ(dialogs.fileTitles.size(), 1u);
  std::ifstream saved(appDir / "KB" / "module1.kb", std::ios::binary);
  ASSERT_TRUE(saved.is_open());
  std::string first;
  saved >> first;
  EXPECT_EQ(first, "10153");

  // The context menus change the cells to write; Load, on this page, brings the saved ones back.
  action("PM_VKB_Default")->trigger();
  EXPECT_EQ(cell(vkb, 4, 1), "10000");
  action("SG_CKB_Default")->trigger();
  EXPECT_EQ(cell(calibration()->sixPointGrid(), 2, 18), "10000");
  EXPECT_EQ(cell(calibration()->sixPointGrid(), 2, 20), "0");
  pages()->setCurrentIndex(static_cast<int>(app::Page::Info));
  button("TB_Load")->click();
  EXPECT_EQ(dialogs.fileTitles.size(), 1u);
  pages()->setCurrentIndex(static_cast<int>(app::Page::Adjust));
  dialogs.files = {appDir / "KB" / "module1.kb"};
  button("TB_Load")->click();
  ASSERT_EQ(dialogs.fileTitles.size(), 2u);
  EXPECT_EQ(dialogs.fileTitles.back(), "Load KB");
  EXPECT_EQ(cell(vkb, 4, 1), "10153");
  EXPECT_EQ(cell(vkb, 4, 6), "9987");
  action("PM_VKB_Copy")->trigger();
  for (int row = 1; row <= 17; ++row) EXPECT_EQ(cell(vkb, 4, row), cell(vkb, 3, row)) << row;
}

TEST_F(CalibrationPagesTest, VoltageSampledComputedAndWrittenLikeAnEngineerDoes) {
  startEngineering();
  TextGridView* vkb = calibration()->voltageGrid();
  ASSERT_TRUE(exchange(push("B_ReadKB"), [&] { return !cell(vkb, 3, 17).isEmpty(); }));
  ASSERT_TRUE(exchange(push("B_SampleV"), [&] { return !cell(vkb, 2, 17).isEmpty(); }));
  EXPECT_FALSE(state().linkState().voltageSample); // the sample is taken once

  // The meter reads 1.5 % more than the module on every input.
  for (int row = 1; row <= 17; ++row) {
    const qlonglong sampled = cell(vkb, 2, row).toLongLong();
    ASSERT_GT(sampled, 0) << row;
    ASSERT_TRUE(type(vkb, 1, row, QString::number(sampled * 1015 / 1000))) << row;
  }
  push("B_CalcVK")->click();
  for (int row = 1; row <= 17; ++row) {
    const auto expected = calibration::voltageGain(cell(vkb, 1, row).toInt(), cell(vkb, 3, row).toInt(),
                                                   cell(vkb, 2, row).toInt());
    EXPECT_EQ(cell(vkb, 4, row), QString::number(expected)) << row;
    EXPECT_GT(expected, 10000) << row;
  }

  const QString packGain = cell(vkb, 4, 1);
  ASSERT_TRUE(exchange(push("B_WriteKB"), [&] { return QString::number(module().kb().voltageGain(0)) == packGain; }));
  for (int row = 1; row <= 17; ++row)
    EXPECT_EQ(QString::number(module().kb().voltageGain(static_cast<std::size_t>(row - 1))), cell(vkb, 4, row)) << row;
}

TEST_F(CalibrationPagesTest, FivePointModuleShowsItsGridInThePlaceOfTheSixPointGrid) {
  startEngineering();
  module().setSixPointKb(false);
  CalibrationPage* page = calibration();
  QApplication::processEvents();
  EXPECT_TRUE(page->sixPointGrid()->isVisible());
  EXPECT_FALSE(page->fivePointGrid()->isVisible());
  const QPoint sixPointAt = page->sixPointGrid()->mapTo(page, QPoint(0, 0));

  ASSERT_TRUE(exchange(push("B_ReadKB"), [&] { return state().linkState().kbLayout == 0; }));
  QApplication::processEvents();
  EXPECT_EQ(state().linkState().kbLayout, 0);
  EXPECT_FALSE(page->sixPointGrid()->isVisible());
  ASSERT_TRUE(page->fivePointGrid()->isVisible());
  EXPECT_EQ(page->fivePointGrid()->mapTo(page, QPoint(0, 0)), sixPointAt);
  EXPECT_EQ(cell(page->fivePointGrid(), 1, 11), QString::number(module().kb().chargeGain()));

  // The five-point grid's label column does not take typing; its cells do, and a write sends them.
  EXPECT_FALSE(type(page->fivePointGrid(), 0, 12, "1"));
  ASSERT_TRUE(type(page->fivePointGrid(), 1, 12, "9970"));
  ASSERT_TRUE(type(page->fivePointGrid(), 2, 14, "-25"));
  ASSERT_TRUE(exchange(push("B_WriteKB"), [&] { return module().kb().chargeGain() == 9970; }));
  EXPECT_EQ(module().kb().dischargeOffset(), -25);
}

TEST_F(CalibrationPagesTest, CurrentFitShowsItsLargestDeviationBesideTheValues) {
  startEngineering();
  TextGridView* ckb = calibration()->sixPointGrid();
  // Six charge points on a line but the fourth, measured 30 mA off.
  const int sampled[] = {100, 500, 1000, 5000, 10000, 20000};
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(type(ckb, 1, 2 * i + 2, QString::number(sampled[i])));
    ASSERT_TRUE(type(ckb, 1, 2 * i + 1, QString::number(sampled[i] + 50 + (i == 3 ? 30 : 0))));
  }
  push("B_CalcCKB")->click();
  EXPECT_FALSE(cell(ckb, 1, 14).isEmpty());
  auto* charge = find<QLabel>("L_ChargeDeviation");
  EXPECT_FALSE(charge->isHidden());
  EXPECT_EQ(charge->text().toStdString(),
            "CHG.: " + calibration::deviationText(state().calibration().lastFit.charge).text());
  EXPECT_NE(calibration::deviationText(state().calibration().lastFit.charge).text(), "");
  EXPECT_TRUE(find<QLabel>("L_DischargeDeviation")->isHidden()); // no discharge points: failed
}

TEST_F(CalibrationPagesTest, AdcQueriedOnceThenAutomaticallyWithTheWindowLocked) {
  startEngineering();
  pages()->setCurrentIndex(static_cast<int>(app::Page::Tadc));
  AdcPage* page = adc();
  ASSERT_TRUE(exchange(page->queryButton(), [&] { return !cell(page->temperatureGrid(), 8, 1).isEmpty(); }));
  // Every count shown, each a converter count of 12 bits; cell and pack voltages are never zero.
  bool ok = false;
  for (int c = 1; c <= 9; ++c)
    for (int r : {1, 3}) {
      if (c == 1 && r == 3) continue;
      const int count = cell(page->voltageGrid(), c, r).toInt(&ok);
      EXPECT_TRUE(ok && count > 0 && count < 4096) << c << "," << r;
    }
  for (int c = 1; c <= 2; ++c) {
    EXPECT_LT(cell(page->currentGrid(), c, 1).toInt(&ok), 4096);
    EXPECT_TRUE(ok) << "current " << c;
  }
  for (int c = 1; c <= 8; ++c) {
    EXPECT_LT(cell(page->temperatureGrid(), c, 1).toInt(&ok), 4096);
    EXPECT_TRUE(ok) << "temperature " << c;
  }
  EXPECT_FALSE(std::filesystem::exists(appDir / "ADC" / calibration::adcLogName(clock.now())));

  page->intervalEdit()->setText("2");
  page->automaticBox()->click();
  ASSERT_TRUE(state().calibration().adcAutomaticQuery);
  EXPECT_TRUE(page->timer2().isActive());
  EXPECT_EQ(page->timer2().interval(), 2000);
  for (const char* name : {"TB_Load", "TB_Save", "TB_LOG", "TB_COMSwitch", "TB_Exit", "TB_SingleConvert"})
    EXPECT_FALSE(button(name)->isEnabled()) << name;
  for (const char* name : {"B_ReadKB", "B_WriteKB", "B_SampleV", "B_SampleC", "B_CalcVK", "B_CalcCKB", "B_ReadADC"})
    EXPECT_FALSE(push(name)->isEnabled()) << name;
  EXPECT_FALSE(find<QLineEdit>("E_TempK")->isEnabled());
  EXPECT_FALSE(page->intervalEdit()->isEnabled());
  EXPECT_FALSE(find<QCheckBox>("CB_AutoQuery")->isEnabled());

  // Leaving the engineering view or changing the edition is refused while the run goes on.
  dialogs.inputs = {std::string("qzkw")};
  action("M_ConvertEdition")->trigger();
  EXPECT_EQ(dialogs.inputs.size(), 1u) << "no password asked";
  EXPECT_TRUE(state().engineeringMode());
  EXPECT_TRUE(pages()->isTabVisible(static_cast<int>(app::Page::Tadc)));
  EXPECT_EQ(status()->text(), "    Please turn off automatic query frist!");
  action("CustomItem2")->trigger();
  EXPECT_EQ(find<QLabel>("Version1")->text(), "BMS");
  EXPECT_FALSE(button("TB_SingleConvert")->isEnabled());
  dialogs.inputs.clear();

  // A tick of Timer2 asks once more; the reply becomes a line of the day's log.
  const auto logPath = appDir / "ADC" / calibration::adcLogName(clock.now());
  const auto headerSize = std::filesystem::file_size(logPath);
  ASSERT_TRUE(QMetaObject::invokeMethod(const_cast<QTimer*>(&page->timer2()), "timeout", Qt::DirectConnection));
  ASSERT_TRUE(tickUntil([&] { return std::filesystem::file_size(logPath) > headerSize; }));

  page->automaticBox()->click();
  EXPECT_FALSE(state().calibration().adcAutomaticQuery);
  EXPECT_FALSE(page->timer2().isActive());
  for (const char* name : {"TB_Load", "TB_Save", "TB_LOG", "TB_COMSwitch", "TB_Exit"})
    EXPECT_TRUE(button(name)->isEnabled()) << name;
  EXPECT_FALSE(button("TB_SingleConvert")->isEnabled()); // as the engineering view had it
  EXPECT_TRUE(push("B_ReadKB")->isEnabled());
  EXPECT_TRUE(page->queryButton()->isEnabled());

  std::ifstream log(logPath, std::ios::binary);
  std::stringstream text;
  text << log.rdbuf();
  const std::string expected = calibration::adcLogHeader() + "\r\n";
  ASSERT_EQ(text.str().rfind(expected, 0), 0u);
  const std::string body = text.str().substr(expected.size());
  // One data line with its time and the counts the grids show, then the run's empty line.
  const std::string line = calibration::adcLogLine(clock.now(), calibration::countsFromGrids(state().calibration().adc));
  const std::string counts = line.substr(line.find(','));
  ASSERT_GT(body.size(), 8u);
  EXPECT_EQ(body.substr(2, 1) + body.substr(5, 1), "::");
  EXPECT_EQ(body.substr(8), counts + "\r\n\r\n");
}

} // namespace
} // namespace bms::ui::test
