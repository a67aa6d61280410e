#pragma once
// The calibration page TS_Adjust: the voltage grid SG_VKB with the temperature gain E_TempK, the
// current grid of the module's coefficient layout (SG_CKB for six points, SG_CKB1 in its place for
// five), the largest deviations of the last current fit, and the six buttons that read, sample,
// compute and write the coefficients. The tool-bar buttons TB_Load and TB_Save load and save ".kb"
// files while this page is the one on the screen.

#include <QWidget>

#include "app/dialogs.h"
#include "app/main_window_state.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace bms::ui {

class MainForm;
class TextGridModel;
class TextGridView;

class CalibrationPage : public QWidget {
  Q_OBJECT
public:
  // Builds itself into `content` (the page's content widget) and follows the core on every tick.
  CalibrationPage(MainForm& form, app::Dialogs& dialogs, QWidget* content);

  TextGridView* voltageGrid() const { return voltage_; }
  TextGridView* sixPointGrid() const { return sixPoint_; }
  TextGridView* fivePointGrid() const { return fivePoint_; }
  QLineEdit* temperatureGain() const { return temperatureGain_; }

  // Copies the core onto the widgets: E_TempK, which current grid is shown, the fit's deviations
  // and the buttons' enabled states.
  void sync();

protected:
  void showEvent(QShowEvent* event) override;

private:
  TextGridView* addGrid(link::TextGrid& grid, const char* name, std::vector<int> widths, int rowHeight,
                        bool (*editableAt)(int column, int row));
  QPushButton* addButton(const char* name, const QString& caption, void (CalibrationPage::*handler)());
  void addVoltageMenu();
  void addCurrentMenu(TextGridView* view);
  // Runs a core handler, then shows its outcome on this page and the window.
  template <typename F> void act(F&& handler);

  void onReadKb();
  void onWriteKb();
  void onSampleVoltage();
  void onSampleCurrent();
  void onComputeVoltage();
  void onComputeCurrent();
  void onLoadFile();
  void onSaveFile();
  bool pageOnScreen() const;

  MainForm& form_;
  app::MainWindowState& state_;
  app::Dialogs& dialogs_;
  TextGridView* voltage_ = nullptr;
  TextGridView* sixPoint_ = nullptr;
  TextGridView* fivePoint_ = nullptr;
  QLineEdit* temperatureGain_ = nullptr;
  QLabel* chargeDeviation_ = nullptr;
  QLabel* dischargeDeviation_ = nullptr;
  std::vector<QPushButton*> buttons_;
};

} // namespace bms::ui
