#pragma once
// The ADC page TS_TADC: the converter counts of the selected module in three grids (SG_VADC,
// SG_CADC, SG_TADC), the single query B_ReadADC and the automatic ADC query CB_AutoReadADC whose
// Timer2 ticks at the period of CB_AutoReadADCInterval. While the automatic ADC query runs, the
// controls that would start other exchanges on the line are locked.

#include <QTimer>
#include <QWidget>
#include <vector>

#include "app/dialogs.h"
#include "app/main_window_state.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace bms::ui {

class MainForm;
class TextGridView;

class AdcPage : public QWidget {
  Q_OBJECT
public:
  // Builds itself into `content` (the page's content widget) and follows the core on every tick.
  AdcPage(MainForm& form, app::Dialogs& dialogs, QWidget* content);

  TextGridView* voltageGrid() const { return voltage_; }
  TextGridView* currentGrid() const { return current_; }
  TextGridView* temperatureGrid() const { return temperature_; }
  QPushButton* queryButton() const { return query_; }
  QCheckBox* automaticBox() const { return automatic_; }
  QLineEdit* intervalEdit() const { return interval_; }
  const QTimer& timer2() const { return timer2_; }

  // Copies the core onto the widgets: the box and the enabled states of the page's controls.
  void sync();

private:
  TextGridView* addGrid(link::TextGrid& grid, const char* name);
  void onAutomatic(bool ticked);
  // Locks the window's controls that the automatic ADC query keeps from being used, or gives them
  // back the states they had before (the engineering view keeps its mode switch disabled).
  void lockWindow(bool locked);

  MainForm& form_;
  app::MainWindowState& state_;
  TextGridView* voltage_ = nullptr;
  TextGridView* current_ = nullptr;
  TextGridView* temperature_ = nullptr;
  QPushButton* query_ = nullptr;
  QCheckBox* automatic_ = nullptr;
  QLineEdit* interval_ = nullptr;
  QTimer timer2_;
  std::vector<bool> unlocked_; // the locked controls' states before the lock
};

} // namespace bms::ui
