#pragma once
// One module slot on the run-state page: a small group captioned with the two-digit module number
// ("01" .. "64") holding the voltage label, the current label and the battery gauge with its cap.
// A click anywhere on it reports the slot; its tooltip holds the slot's link statistics.

#include <QGroupBox>

#include "telemetry/run_state_model.h"

class QLabel;

namespace bms::ui {

class BatteryGaugeWidget;

class BatteryPicture : public QGroupBox {
  Q_OBJECT
public:
  static constexpr int kWidth = 78;

  BatteryPicture(int slot, QWidget* parent = nullptr);

  int slot() const { return slot_; }
  void show(const telemetry::SlotLook& look);

  BatteryGaugeWidget* gauge() const { return gauge_; }
  QLabel* voltageLabel() const { return voltage_; }
  QLabel* currentLabel() const { return current_; }

signals:
  void clicked(int slot);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  int slot_;
  bool pressed_ = false;
  QLabel* voltage_ = nullptr;
  QLabel* current_ = nullptr;
  BatteryGaugeWidget* gauge_ = nullptr;
};

} // namespace bms::ui
