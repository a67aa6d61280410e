// The calibration page's handlers in the main-window state against the simulated module: read the
// coefficients, sample, compute, write (with the backup), and the sample hooks of the telemetry
// routing.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include "../app/app_test_support.h"
#include "app/main_window_state.h"
#include "calibration/kb_file.h"
#include "sim/bus.h"
#include "sim/in_process_port.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"

namespace bms::app {
namespace {

// Bench wires a MainWindowState, through an in-process port, to a simulated bus with one module at
// address 1. It uses fresh app and work folders and logs in before the test body runs.
class Bench {
public:
  // sixPointKb chooses the coefficient layout the simulated module reports. An empty iniText
  // leaves BMSAdjust.ini absent, so the default reference points apply.
  explicit Bench(bool sixPointKb, const std::string& iniText = "") : bus(configs(sixPointKb)), port(bus) {
    std::filesystem::create_directories(root.path() / "app");
    std::filesystem::create_directories(root.path() / "work");
    if (!iniText.empty()) std::ofstream(root.path() / "app" / "BMSAdjust.ini", std::ios::binary) << iniText;
    // The window is built after BMSAdjust.ini is written, because it loads the reference points
    // while it is constructed.
    window = std::make_unique<MainWindowState>(AppFolders(root.path() / "app", root.path() / "work"), clock, port,
                                               dialogs);
    // The port timestamps by the fixed clock, which only settle() advances, so replies arrive only
    // when a test settles.
    port.clock = [this] { return clock.ms; };
    // Bytes delivered by the simulated line go straight into the window's inbound link stack.
    port.onReceive = [this](std::span<const std::uint8_t> bytes) { window->linkStack().inbound.onReceive(bytes); };
    window->linkState().selectedAddress = 1;
    window->session().settings.portName = "SIM";
    // openPort returns a value only on failure. Login needs the module's reply, hence the settle
    // before checking sessionOpen.
    EXPECT_FALSE(window->session().openPort().has_value());
    window->session().toggleLogin();
    settle();
    EXPECT_TRUE(window->linkState().sessionOpen);
  }

  static std::vector<sim::ModuleConfig> configs(bool sixPointKb) {
    auto c = sim::Bus::defaultModules({1});
    c[0].sixPointKb = sixPointKb;
    return c;
  }

  // Lets the simulated line deliver everything that is due in the next second.
  void settle() {
    for (int i = 0; i < 100; ++i) {
      clock.ms += 10;
      port.pump(clock.ms);
    }
  }

  CalibrationWiring& cal() { return window->calibration(); }
  const sim::KbBlock& moduleKb() { return bus.module(1)->kb(); }

  // Declaration order matters here. bus is built before port, which takes it. window is destroyed
  // first, while the port and bus its handlers use still exist.
  bms::test::TempDir root;
  bms::test::FixedClock clock;
  test::ScriptedDialogs dialogs;
  sim::Bus bus;
  sim::InProcessPort port;
  std::unique_ptr<MainWindowState> window;
};

TEST(CalibrationWiring, VoltageCalibrationReachesTheModuleAfterABackup) {
  Bench b(true);
  // Reading the coefficients sets kbLayout to 1 for a six-point module. The simulated module
  // answers with neutral gains of 10000.
  ASSERT_TRUE(b.cal().readCoefficients());
  b.settle();
  EXPECT_EQ(b.window->linkState().kbLayout, 1);
  EXPECT_EQ(b.cal().grids.voltage.cell(3, 1), "10000");
  EXPECT_EQ(b.cal().grids.sixPoint.cell(1, 13), "10000");
  ASSERT_TRUE(b.cal().lastRead.has_value());

  ASSERT_TRUE(b.cal().sampleVoltage());
  b.settle();
  EXPECT_FALSE(b.window->linkState().voltageSample);
  // The sample for cell 1 lands in column 2, row 2. Column 1 takes the meter reading and column 4
  // the computed gain.
  const long long sampledCell1 = std::stoll(b.cal().grids.voltage.cell(2, 2));
  ASSERT_GT(sampledCell1, 0);
  // The reference meter reads 1 % more on cell 1.
  const long long measured = sampledCell1 * 101 / 100;
  b.cal().grids.voltage.setCell(1, 2, std::to_string(measured));
  b.cal().computeVoltageGains();
  const std::string gain = b.cal().grids.voltage.cell(4, 2);
  // The gain is measured × 10000 / sampled. A sample of 3300 gives a reading of 3333 and a gain of
  // 10100.
  EXPECT_EQ(gain, std::to_string(measured * 10000 / sampledCell1));
  EXPECT_EQ(b.cal().grids.voltage.cell(4, 1), "10000"); // nothing measured for the pack

  ASSERT_TRUE(b.cal().writeCoefficients());
  b.settle();
  EXPECT_EQ(b.moduleKb().voltageGain(1), std::stoi(gain));
  EXPECT_EQ(b.moduleKb().voltageGain(0), 10000);

  // The backup holds what was read before the write: all neutral.
  ASSERT_TRUE(b.cal().lastBackup.has_value());
  // The backup goes to app/KB, and its name combines the module address with the fixed clock's
  // date and time.
  EXPECT_EQ(b.cal().lastBackup->parent_path(), b.root.path() / "app" / "KB");
  EXPECT_EQ(b.cal().lastBackup->filename(), "Backup_A001_2026-12-13_09-05-07.kb");
  const auto backup = calibration::readKbFile(*b.cal().lastBackup, calibration::Layout::SixPoint);
  ASSERT_TRUE(backup.has_value());
  // Slot 1 of the backup holds cell 1's gain of 10000 as read, not the gain just written, so the
  // backup was taken before the write.
  EXPECT_EQ((*backup)[1], 10000);
}

TEST(CalibrationWiring, CurrentSamplesAndFivePointWrite) {
  Bench b(false);
  ASSERT_TRUE(b.cal().readCoefficients());
  b.settle();
  // kbLayout 0 selects the five-point grid. Without BMSAdjust.ini its reference points default to
  // 10.
  EXPECT_EQ(b.window->linkState().kbLayout, 0);
  EXPECT_EQ(b.cal().grids.fivePoint.cell(1, 11), "10000");
  EXPECT_EQ(b.cal().grids.fivePoint.cell(1, 1), "10"); // reference points without BMSAdjust.ini

  ASSERT_TRUE(b.cal().sampleCurrent());
  b.settle();
  EXPECT_FALSE(b.window->linkState().currentSample);
  EXPECT_EQ(b.cal().pointCounter, 1);
  // A sample lands in column 1 or 2 depending on the sign of the current, so only one of them
  // needs a value.
  EXPECT_FALSE(b.cal().grids.fivePoint.cell(1, 2).empty() && b.cal().grids.fivePoint.cell(2, 2).empty());

  // Row 12 holds the charge gain to write, and row 14 the offset to write.
  b.cal().grids.fivePoint.setCell(1, 12, "9950");
  b.cal().grids.fivePoint.setCell(2, 14, "-12");
  ASSERT_TRUE(b.cal().writeCoefficients());
  b.settle();
  EXPECT_EQ(b.moduleKb().chargeGain(), 9950);
  EXPECT_EQ(b.moduleKb().dischargeOffset(), -12);
  EXPECT_EQ(b.window->linkState().pendingCommand, 0); // the 0x88 answer was taken
}

TEST(CalibrationWiring, WriteWithoutAReadHasNoBackupAndGuardsApply) {
  Bench b(true);
  b.window->automaticQuery = true;
  EXPECT_FALSE(b.cal().writeCoefficients());
  // While automatic query is on, writing and sampling are refused with a status message.
  EXPECT_EQ(b.window->status().text(), "    Please turn off automatic query!");
  EXPECT_FALSE(b.cal().sampleVoltage());
  b.window->automaticQuery = false;
  ASSERT_TRUE(b.cal().writeCoefficients());
  b.settle();
  // Without a prior read there is nothing to back up, so the KB folder stays absent or empty.
  EXPECT_FALSE(b.cal().lastBackup.has_value());
  EXPECT_FALSE(std::filesystem::exists(b.root.path() / "app" / "KB") &&
               !std::filesystem::is_empty(b.root.path() / "app" / "KB"));
}

TEST(CalibrationWiring, ReferencePointsFollowTheEdition) {
  Bench b(true, "[BMSCurrentAdjust]\r\nCharge1=3000\r\n[3UCurrentAdjust]\r\nCharge1=1000\r\nCharge7=700\r\n");
  // Right after construction the five-point grid already shows 3U's Charge7.
  // loadCalibrationPoints(1) then fills the six-point grid from the 3U section, and (0) fills it
  // from the BMS section, where the absent DisCharge1 gives 5.
  EXPECT_EQ(b.cal().grids.fivePoint.cell(1, 1), "700");
  b.window->edition().loadCalibrationPoints(1);
  EXPECT_EQ(b.cal().grids.sixPoint.cell(1, 1), "1000");
  b.window->edition().loadCalibrationPoints(0);
  EXPECT_EQ(b.cal().grids.sixPoint.cell(1, 1), "3000");
  EXPECT_EQ(b.cal().grids.sixPoint.cell(2, 1), "5");
}

TEST(CalibrationWiring, KbFileMessagesFollowTheLayout) {
  Bench b(true);
  const auto file = b.root.path() / "x.kb";
  EXPECT_TRUE(b.cal().saveFile(file));
  EXPECT_EQ(b.window->status().text(), "    保存KB参数成功!");
  // Forcing kbLayout to 0 makes loadFile expect the five-point count of values. The three-value
  // file fails and leaves the grids untouched.
  b.window->linkState().kbLayout = 0;
  std::ofstream(b.root.path() / "short.kb") << "1 2 3";
  b.cal().grids.voltage.setCell(4, 1, "unchanged");
  EXPECT_FALSE(b.cal().loadFile(b.root.path() / "short.kb"));
  EXPECT_EQ(b.window->status().text(), "    Fail to load KB!");
  EXPECT_EQ(b.cal().grids.voltage.cell(4, 1), "unchanged");
  EXPECT_TRUE(b.cal().loadFile(file)); // 29 values under the five-point layout
  EXPECT_EQ(b.window->status().text(), "    Succeed to load KB!");
  EXPECT_EQ(b.cal().grids.voltage.cell(4, 1), "10000");
}

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CalibrationWiring, AutomaticAdcQueryLogsEachRunOfTheDay) {
  Bench b(true);
  std::filesystem::create_directories(b.root.path() / "app" / "ADC");
  // The interval text becomes milliseconds: "abc" gives 10000, "2" gives 2000 and "0" gives 1000.
  EXPECT_EQ(b.cal().startAdcAutomaticQuery("abc"), 10000);
  EXPECT_TRUE(b.cal().adcAutomaticQuery);
  b.cal().adcTick();
  b.settle();
  EXPECT_FALSE(b.cal().adc.voltage.cell(1, 1).empty());
  const std::string pack = b.cal().adc.voltage.cell(1, 1);
  b.cal().stopAdcAutomaticQuery();
  EXPECT_FALSE(b.cal().adcLog.isOpen());
  // Because the log is closed, this query refreshes the grids but writes no line.
  b.cal().queryAdc(); // outside a run: the grids update, the log does not
  b.settle();

  EXPECT_EQ(b.cal().startAdcAutomaticQuery("2"), 2000);
  // Moving the clock to second 9 makes the second run's line distinguishable from the first run's
  // 09:05:07.
  b.clock.time.second = 9;
  b.cal().adcTick();
  b.settle();
  b.cal().stopAdcAutomaticQuery();

  const std::string text = slurp(b.root.path() / "app" / "ADC" / "2026-12-13ADC.csv");
  EXPECT_EQ(text.find("RecordTime"), 0u);
  EXPECT_EQ(text.find("RecordTime", 1), std::string::npos); // one header for both runs
  EXPECT_NE(text.find("\r\n09:05:07," + pack + ","), std::string::npos) << text;
  EXPECT_NE(text.find(",\r\n\r\n09:05:09,"), std::string::npos) << text; // the empty line between runs
  EXPECT_TRUE(text.ends_with(",\r\n\r\n"));
  // There are five line ends: the header, the first run's line and its empty line, then the second
  // run's line and its empty line.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
}

TEST(CalibrationWiring, AutomaticAdcQueryNeedsASessionAndSurvivesAMissingFolder) {
  Bench b(true);
  b.window->linkState().sessionOpen = false;
  // Without an open session nothing starts, and the status asks for a login.
  EXPECT_FALSE(b.cal().startAdcAutomaticQuery("1").has_value());
  EXPECT_EQ(b.window->status().text(), "    Please login frist!");
  EXPECT_FALSE(b.cal().adcAutomaticQuery);

  b.window->linkState().sessionOpen = true;
  // With no ADC folder the log cannot be created and the status says so, yet the automatic query
  // still runs.
  EXPECT_EQ(b.cal().startAdcAutomaticQuery("0"), 1000); // no ADC folder: the query runs unlogged
  EXPECT_EQ(b.window->status().text(), "    创建ADC记录文件出错！");
  EXPECT_TRUE(b.cal().adcAutomaticQuery);
  EXPECT_FALSE(b.cal().adcLog.isOpen());
}

} // namespace
} // namespace bms::app
