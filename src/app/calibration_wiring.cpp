/*
 * Connects the calibration and ADC pages to the link. attach registers the reply decoders and the
 * telemetry sample hooks. The button handlers pass the automatic-query and session guards and then
 * send queries; replies come back through decodeCoefficients and decodeAdc. Sampling is a
 * handshake: sampleVoltage or sampleCurrent sets a link-state flag and sends the telemetry query,
 * and the hook consumes that flag on the next record. decodeCoefficients keeps lastRead for the
 * backup in writeCoefficients, and decodeAdc appends to adcLog during an ADC run.
 */
#include "app/calibration_wiring.h"

#include "calibration/kb_file.h"
#include "calibration/voltage_calibration.h"
#include "link/command_catalogue.h"
#include "link/private_profile.h"

namespace bms::app {

namespace cal = bms::calibration;

CalibrationWiring::CalibrationWiring(link::LinkStack& link, const link::Clock& clock, const AppFolders& folders,
                                     std::function<bool()> automaticQuery)
    : link_(link), clock_(clock), folders_(folders), automaticQuery_(std::move(automaticQuery)) {}

void CalibrationWiring::attach(link::Dispatcher& dispatcher, telemetry::TelemetryRouting& routing, Edition& edition) {
  dispatcher.on(link::cmd::kKbReply, [this](std::span<const std::uint8_t> frame) { decodeCoefficients(frame); });
  dispatcher.on(link::cmd::kAdcReply, [this](std::span<const std::uint8_t> frame) { decodeAdc(frame); });
  routing.followUps.voltageSample = [this](const telemetry::TelemetryRecord& record) {
    // The flag is cleared before the sample is taken, so one button press consumes exactly one
    // telemetry record. Records that arrive with no press pending are ignored.
    if (!link_.state.voltageSample) return;
    link_.state.voltageSample = false;
    cal::takeVoltageSample(grids, record);
  };
  routing.followUps.currentSample = [this](const telemetry::TelemetryRecord& record) {
    if (!link_.state.currentSample) return;
    link_.state.currentSample = false;
    cal::takeCurrentSample(grids, pointCounter, link_.state.kbLayout, record);
  };
  // This runs each time the edition is shown. The points are loaded into the grids first, and any
  // problem the file reported is shown only afterwards.
  edition.loadCalibrationPoints = [this](int edition) {
    const link::PrivateProfile points(folders_.calibrationFile());
    cal::loadReferencePoints(grids, points, edition);
    if (!points.problem()) return;
    link_.status.failure(*points.problem());
    // The status line is soon written over: the information log keeps what was wrong.
    link_.info.note(points.problem()->text(), link::colour::kFailure);
  };
  // Unlike the edition's points, these are read once here and not reloaded when the edition
  // changes.
  cal::loadFivePointReferences(grids, link::PrivateProfile(folders_.calibrationFile()));
}

bool CalibrationWiring::sampleVoltage() {
  // An empty automaticQuery_ counts as not running. When the automatic-query guard refuses, the
  // session guard is not reached.
  if (!link_.session.guardAutoQueryOff(automaticQuery_ && automaticQuery_())) return false;
  if (!link_.session.guardSession()) return false;
  link_.state.voltageSample = true;
  return link_.session.sendBareQuery(link::cmd::kQueryTelemetry);
}

bool CalibrationWiring::sampleCurrent() {
  if (!link_.session.guardAutoQueryOff(automaticQuery_ && automaticQuery_())) return false;
  if (!link_.session.guardSession()) return false;
  link_.state.currentSample = true;
  return link_.session.sendBareQuery(link::cmd::kQueryTelemetry);
}

void CalibrationWiring::computeVoltageGains() { cal::computeVoltageGains(grids); }

void CalibrationWiring::computeCurrentCoefficients() {
  lastFit = cal::computeCurrentCoefficients(grids, link_.state.kbLayout, link_.status);
}

bool CalibrationWiring::readCoefficients() { return link_.session.sendBareQuery(link::cmd::kQueryKb); }

bool CalibrationWiring::writeCoefficients() {
  if (!link_.session.guardAutoQueryOff(automaticQuery_ && automaticQuery_())) return false;
  if (!link_.session.guardSession()) return false;
  const auto layout = cal::layoutOf(link_.state.kbLayout);
  if (!layout) return false;
  const int address = link_.state.selectedAddress;
  // A backup is taken only when the stored read came from this address in this layout. For
  // example, coefficients read from module 3 are not backed up before a write to module 5;
  // lastBackup is cleared instead.
  if (lastRead && lastRead->address == address && lastRead->layout == *layout) {
    lastBackup = cal::writeBackup(folders_.kb(), address, clock_.now(), lastRead->block, *layout);
    if (!lastBackup) {
      link_.status.failure(calibration_text::kBackupFailed);
      return false;
    }
  } else {
    lastBackup.reset();
  }
  const cal::CoefficientBlock block = cal::blockToWrite(grids, *layout);
  return link_.session.sendRequest(link::cmd::kWriteKb, cal::encodeBlock(block, *layout));
}

bool CalibrationWiring::queryAdc() { return link_.session.sendBareQuery(link::cmd::kQueryAdc); }

std::optional<int> CalibrationWiring::startAdcAutomaticQuery(const std::string& intervalText) {
  if (!link_.state.sessionOpen) {
    link_.status.failure(link::message::kLoginFirst);
    return std::nullopt;
  }
  // The period is clamped to 1..86400 seconds: "0" becomes 1 s (1000 ms), "100000" becomes 86400 s
  // (86400000 ms). Text that is not an integer gives 10 s.
  long long seconds = link::wholeInteger(intervalText).value_or(10);
  if (seconds < 1) seconds = 1;
  if (seconds > 86400) seconds = 86400;
  // The run starts even when the log cannot be opened or created; only the status line reports it.
  adcAutomaticQuery = true;
  switch (adcLog.start(folders_.adc(), clock_.now())) {
  case cal::AdcLog::Opened::OpenFailed:
    link_.status.failure(cal::message::kAdcLogOpenFailed);
    break;
  case cal::AdcLog::Opened::CreateFailed:
    link_.status.failure(cal::message::kAdcLogCreateFailed);
    break;
  default:
    break;
  }
  return static_cast<int>(seconds * 1000);
}

void CalibrationWiring::stopAdcAutomaticQuery() {
  adcAutomaticQuery = false;
  adcLog.stop();
}

bool CalibrationWiring::saveFile(const std::filesystem::path& path) {
  const auto layout = cal::layoutOf(link_.state.kbLayout);
  if (!layout) return false;
  const bool saved = cal::writeKbFile(path, cal::valuesToWrite(grids, *layout), *layout);
  const auto& messages = cal::message::kbFile(*layout);
  if (saved) link_.status.success(messages.saved);
  else link_.status.failure(messages.saveFailed);
  return saved;
}

bool CalibrationWiring::loadFile(const std::filesystem::path& path) {
  const auto layout = cal::layoutOf(link_.state.kbLayout);
  if (!layout) return false;
  const auto values = cal::readKbFile(path, *layout);
  const auto& messages = cal::message::kbFile(*layout);
  if (!values) {
    link_.status.failure(messages.loadFailed);
    return false;
  }
  cal::applyValues(grids, *values, *layout);
  link_.status.success(messages.loaded);
  return true;
}

void CalibrationWiring::decodeCoefficients(std::span<const std::uint8_t> frame) {
  const auto layout = cal::layoutOf(link_.state.kbLayout);
  if (!layout) return;
  const cal::CoefficientBlock block = cal::decodeReply(frame, *layout);
  cal::showBlock(grids, block, *layout);
  // The reply's first byte is taken as the sender's address. writeCoefficients later compares it
  // with the selected address.
  lastRead = ReadCoefficients{frame.empty() ? 0 : frame[0], *layout, block};
}

void CalibrationWiring::decodeAdc(std::span<const std::uint8_t> frame) {
  cal::showAdc(adc, cal::decodeAdc(frame));
  // Lines are logged only during an automatic ADC run, not for single reads. The counts are taken
  // back from the grids just filled.
  if (adcAutomaticQuery && adcLog.isOpen()) adcLog.append(clock_.now(), cal::countsFromGrids(adc));
}

} // namespace bms::app
