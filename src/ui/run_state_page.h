#pragma once
// The run-state page (TS_RunState): the 64 battery pictures of the module slots, 16 to a row in four
// rows with slot 0 at the top left, and the colour legend. Each picture follows the run-state model
// and shows the slot's link statistics as its tooltip; a click reports the slot. The statistics
// change with every request, so a tooltip is written anew only when it is about to show.

#include <QWidget>

class QCheckBox;
class QLabel;
#include <array>
#include <bitset>
#include <memory>

#include "telemetry/link_statistics.h"
#include "telemetry/run_state_model.h"

namespace bms::ui {

class BatteryPicture;
class ColourLegend;
class RepaintPacer;

class RunStatePage : public QWidget {
  Q_OBJECT
public:
  static constexpr int kPerRow = 16;

  RunStatePage(telemetry::RunStateModel& model, telemetry::LinkStatistics& statistics, QWidget* parent = nullptr);
  ~RunStatePage() override;

  BatteryPicture* picture(int slot) const { return pictures_.at(static_cast<std::size_t>(slot)); }
  ColourLegend* legend() const { return legend_; }
  // "As fast as the line allows" while polling, when the settings page is hidden.
  QCheckBox* lineSpeed() const { return lineSpeed_; }
  // Why the panel no longer changes (the end of a replay); hidden when empty.
  QLabel* note() const { return note_; }

  // Copies the models onto every picture.
  void syncAll();
  // Draws the changes that wait for the next repaint (see RepaintPacer).
  void drawPending();

signals:
  void pictureClicked(int slot);

protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void syncSlot(int slot);
  void syncTooltip(int slot);
  void syncNote();
  void syncChanged();

  telemetry::RunStateModel& model_;
  telemetry::LinkStatistics& statistics_;
  std::shared_ptr<bool> alive_;
  std::array<BatteryPicture*, telemetry::RunStateModel::kSlots> pictures_{};
  ColourLegend* legend_ = nullptr;
  QCheckBox* lineSpeed_ = nullptr;
  QLabel* note_ = nullptr;
  RepaintPacer* pacer_ = nullptr;
  std::bitset<telemetry::RunStateModel::kSlots> changedSlots_;
  std::bitset<telemetry::RunStateModel::kSlots> staleTooltips_; // written at the next tooltip event
};

} // namespace bms::ui
