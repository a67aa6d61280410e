#pragma once
// The calibration side of the main window: the calibration page's grids (SG_VKB, SG_CKB, SG_CKB1,
// E_TempK), the ADC page's grids and log, wired to the dispatcher (0x87, 0x84), to the telemetry
// routing's sample hooks and to the edition's reference points. The window binds its widgets to the
// grids here and calls the handlers below from its controls.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "app/app_folders.h"
#include "app/edition.h"
#include "calibration/adc_reading.h"
#include "calibration/calibration_grids.h"
#include "calibration/coefficient_block.h"
#include "calibration/current_calibration.h"
#include "link/clock.h"
#include "link/link_stack.h"
#include "link/message.h"
#include "telemetry/telemetry_routing.h"

namespace bms::app {

// The coefficients a module last sent, kept for the backup taken before a write.
struct ReadCoefficients {
  int address = 0;
  calibration::Layout layout = calibration::Layout::SixPoint;
  calibration::CoefficientBlock block;
};

namespace calibration_text {
inline constexpr std::string_view kBackupFailed = BMS_TR("Could not back up the coefficients to KB; nothing was written!");
} // namespace calibration_text

class CalibrationWiring {
public:
  // `automaticQuery` tells whether the single-module automatic query runs (the sample and write
  // handlers refuse then).
  CalibrationWiring(link::LinkStack& link, const link::Clock& clock, const AppFolders& folders,
                    std::function<bool()> automaticQuery);
  CalibrationWiring(const CalibrationWiring&) = delete;
  CalibrationWiring& operator=(const CalibrationWiring&) = delete;

  // Registers the 0x87 and 0x84 decoders, sets the routing's sample hooks and the edition's
  // reference-point loader, and loads points 7-11 of 3UCurrentAdjust into SG_CKB1.
  void attach(link::Dispatcher& dispatcher, telemetry::TelemetryRouting& routing, Edition& edition);

  calibration::CalibrationGrids grids;
  calibration::AdcGrids adc;
  calibration::AdcLog adcLog;
  int pointCounter = 0; // the current point the next sample fills (shared by both layouts)
  std::optional<ReadCoefficients> lastRead;
  std::optional<std::filesystem::path> lastBackup; // written before the last write
  calibration::CurrentFitResult lastFit;           // with the largest deviations of each line

  // B_SampleV, B_SampleC: guards, flag, telemetry query.
  bool sampleVoltage();
  bool sampleCurrent();
  // B_CalcVK, B_CalcCKB.
  void computeVoltageGains();
  void computeCurrentCoefficients();
  // B_ReadKB: the coefficient query.
  bool readCoefficients();
  // B_WriteKB: guards, then the coefficients last read from the module are saved in KB (when some
  // were read from the selected address in the current layout; a backup that cannot be written
  // stops the write), then the 0x08 frame with the fall-back chains.
  bool writeCoefficients();
  // B_ReadADC, and each tick of the automatic ADC query (Timer2).
  bool queryAdc();
  void adcTick() { queryAdc(); }

  // CB_AutoReadADC ticked: without a session "Please login frist!" and nothing (the box unticks
  // itself). Otherwise the automatic ADC query runs and the day's log is opened (appended to, or
  // created with its header; a failure is shown and the query runs without a log). Returns the
  // timer interval: the interval text in seconds (10 when it is not an integer, at least 1) × 1000.
  std::optional<int> startAdcAutomaticQuery(const std::string& intervalText);
  // CB_AutoReadADC unticked: the run ends; the log gets its empty line and is closed.
  void stopAdcAutomaticQuery();

  // TB_Save / TB_Load on the calibration page, with the layout's messages.
  bool saveFile(const std::filesystem::path& path);
  bool loadFile(const std::filesystem::path& path);

  // The decoders.
  void decodeCoefficients(std::span<const std::uint8_t> frame);
  void decodeAdc(std::span<const std::uint8_t> frame);
  // Whether the automatic ADC query runs (its data lines go to adcLog).
  bool adcAutomaticQuery = false;
  // Closing the window: the ADC log is closed as it stands.
  void close() { adcLog.close(); }

private:
  link::LinkStack& link_;
  const link::Clock& clock_;
  const AppFolders& folders_;
  std::function<bool()> automaticQuery_;
};

} // namespace bms::app
