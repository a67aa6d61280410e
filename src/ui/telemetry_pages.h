#pragma once
// The live-telemetry side of the window: builds the telemetry page, the run-state page, the
// parallel settings page and the module detail dialog into the main window and binds them to the
// core (the telemetry wiring of the window state and the automatic query). Handlers call the core
// and then let the window copy the state onto its widgets; sync() is that copy for these pages.

#include <QObject>
#include <QTimer>

#include "app/automatic_query.h"

namespace bms::app {
class Dialogs;
class MainWindowState;
class TelemetryWiring;
} // namespace bms::app

class QCheckBox;
class QComboBox;

namespace bms::ui {

class MainForm;
class ModuleDetailDialog;
class PeriodKeyFilter;
class RunStatePage;
class SettingsPage;
class TelemetryPage;

class TelemetryPages : public QObject {
  Q_OBJECT
public:
  TelemetryPages(MainForm& form, app::Dialogs& dialogs);

  TelemetryPage* telemetryPage() const { return telemetry_; }
  RunStatePage* runStatePage() const { return runState_; }
  SettingsPage* settingsPage() const { return settings_; }
  ModuleDetailDialog* detailDialog() const { return detail_; }
  const QTimer& timer1() const { return timer1_; }
  app::AutomaticQuery& automaticQuery() { return automaticQuery_; }

  // Check marks, texts, enable states, the settings page and the addressing progress from the core.
  void sync();

private:
  void bindQueryControls();
  void bindSettings();
  void onAllQuery(bool ticked);
  void onCycQuery(bool ticked);
  void onAutoQuery(bool ticked);
  void onTimer1();
  void onPictureClicked(int slot);
  void syncSettings();
  void syncSimulator();

  MainForm& form_;
  app::MainWindowState& state_;
  app::TelemetryWiring& wiring_;
  app::AutomaticQuery automaticQuery_;
  QTimer timer1_;
  PeriodKeyFilter* keyFilter_ = nullptr;
  TelemetryPage* telemetry_ = nullptr;
  RunStatePage* runState_ = nullptr;
  SettingsPage* settings_ = nullptr;
  ModuleDetailDialog* detail_ = nullptr;
  QCheckBox* allQuery_ = nullptr;
  QComboBox* addressBox_ = nullptr;
  bool syncing_ = false;
  bool simulatorParallel_ = false;
};

} // namespace bms::ui
