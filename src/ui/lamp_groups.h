#pragma once
// The four lamp panels of the telemetry page, repeated in the module detail dialog: "Alarm/Prot
// State" (a row per shown bit: alarm lamp, label, protection lamp), "Fail State", "Others" and
// "Battery State" (four state lamps and the battery gauge with its cap). Lamps carry the names of
// the design (S_Alarm1, S_Protect17, S_Fail9, S_Heater, S_ChgStatus, ...); the gauge is named by
// the caller. The owner places the four group boxes.

#include <QString>
#include <array>
#include <functional>
#include <string_view>

#include "telemetry/lamps.h"

class QGroupBox;
class QWidget;

namespace bms::ui {

class BatteryGaugeWidget;
class Lamp;

class LampGroups {
public:
  using RowLabel = std::function<std::string_view(const telemetry::AlarmProtectionRow&)>;

  // `rowLabel` gives the text of each shown alarm/protection row.
  LampGroups(QWidget* parent, const QString& gaugeName, const RowLabel& rowLabel);

  // Paints every lamp and the gauge from the core's panel and gauge.
  void show(const telemetry::LampPanel& lamps, const telemetry::BatteryGauge& gauge);

  QGroupBox* alarmProtection() const { return alarmProtection_; }
  QGroupBox* failure() const { return failure_; }
  QGroupBox* others() const { return others_; }
  QGroupBox* batteryState() const { return batteryState_; }
  BatteryGaugeWidget* gauge() const { return gauge_; }

private:
  void buildAlarmProtection(QWidget* parent, const RowLabel& rowLabel);
  void buildFailure(QWidget* parent);
  void buildOthers(QWidget* parent);
  void buildBatteryState(QWidget* parent, const QString& gaugeName);

  QGroupBox* alarmProtection_ = nullptr;
  QGroupBox* failure_ = nullptr;
  QGroupBox* others_ = nullptr;
  QGroupBox* batteryState_ = nullptr;
  BatteryGaugeWidget* gauge_ = nullptr;
  // Lamps of rows that are not shown exist all the same (hidden), so every lamp keeps its colour.
  std::array<Lamp*, telemetry::kAlarmProtectionRows.size()> alarm_{};
  std::array<Lamp*, telemetry::kAlarmProtectionRows.size()> protection_{};
  std::array<Lamp*, telemetry::kFailureLamps.size()> failureLamps_{};
  std::array<Lamp*, telemetry::kOthersLamps.size()> othersLamps_{};
  std::array<Lamp*, telemetry::kStateLamps.size()> stateLamps_{};
};

} // namespace bms::ui
