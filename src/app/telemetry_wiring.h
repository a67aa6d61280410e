#pragma once
// The live-telemetry side of the main window: the telemetry page, the module table with its run-state
// panel and detail dialog, the poll scheduler, the parallel settings page and automatic addressing,
// wired to the line's dispatcher and receiver. MainWindowState owns one; the window binds its widgets
// to the models here and calls the handlers below from its controls.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_folders.h"
#include "app/dialogs.h"
#include "app/serial_number_list.h"
#include "app/view_state.h"
#include "link/clock.h"
#include "link/link_stack.h"
#include "link/message.h"
#include "telemetry/auto_addressing.h"
#include "telemetry/cell_bars.h"
#include "telemetry/link_statistics.h"
#include "telemetry/module_detail_model.h"
#include "telemetry/module_table.h"
#include "telemetry/para_record.h"
#include "telemetry/poll_pacer.h"
#include "telemetry/poll_rounds.h"
#include "telemetry/poll_scheduler.h"
#include "telemetry/run_state_model.h"
#include "telemetry/telemetry_page_model.h"
#include "telemetry/telemetry_routing.h"

namespace bms::app {

struct PollingBoxes;
struct PollCounters;

// What the status line tells a user whose parallel polling cannot work yet.
namespace polling_hint {
inline constexpr std::string_view kLogIn =
    BMS_TR("Not logged in, so the modules' answers are refused: log in on the selected address before switching to "
           "parallel mode, or run Auto GetAddress first.");
inline constexpr std::string_view kNothingToPoll =
    BMS_TR("No module to poll: untick Execute, tick the modules on Parameter Setting (or run Auto GetAddress) and save "
           "them with Confirm.");
inline constexpr std::string_view kSaveFound = BMS_TR("Save the ticked modules with Confirm, then tick Execute to poll them.");
// "3 modules saved for polling."
link::Message saved(int modules);
// Once a polling run, in the information log, for the first module that answers without its serial number.
std::string plainAnswer(int module);
} // namespace polling_hint

// Enable states of query controls that the view switches do not cover.
struct QueryControls {
  bool comSwitchEnabled = true;    // TB_COMSwitch
  bool singlePeriodEnabled = true; // TSBS_Cyc
  bool operator==(const QueryControls&) const = default;
};

class TelemetryWiring {
public:
  TelemetryWiring(link::LinkStack& link, const link::Clock& clock, Dialogs& dialogs, const AppFolders& folders,
                  ViewState& view, PollingBoxes& polling, PollCounters& counters, const SerialNumberList& serials);
  TelemetryWiring(const TelemetryWiring&) = delete;
  TelemetryWiring& operator=(const TelemetryWiring&) = delete;

  telemetry::TelemetryPageModel page;
  telemetry::CellBarsModel pageBars;   // the cells of the record on the telemetry page
  telemetry::ModuleTable table;
  telemetry::RunStateModel runState;
  telemetry::ModuleDetailModel detail;
  telemetry::CellBarsModel detailBars; // the cells of the record in the detail dialog
  telemetry::LinkStatistics statistics;
  telemetry::PollRounds rounds; // the last round's time and answers, for the status bar
  telemetry::PollScheduler scheduler;
  telemetry::PollPacer pacer; // polls back to back while the line-speed setting is on
  telemetry::TelemetryRouting routing;
  telemetry::ParallelSettings settings;
  telemetry::AutoAddressing addressing;
  QueryControls controls;
  std::vector<std::string> moduleNumbers; // the list of TSBS_SeqNum
  int foundModules = 0;                   // answers of the last automatic addressing

  // Start-up: ParaRecord.dat into the module table as saved, so that Execute polls the stored
  // selection without Confirm, and onto the settings page with the line-speed setting of
  // ParaSeting.ini. The file is left as it is.
  void loadPollSettings();

  // The 10 ms tick: the scheduler (and, polling at line speed, the next request once the one out is
  // settled), then automatic addressing; the counters follow the scheduler's.
  void pollTick();
  // After each receive event: polling at line speed, the next request leaves as soon as the answer
  // of the one out has been stored.
  void afterReceive();
  // Bytes may have come that were not read before this tick: the line is not judged quiet at it.
  void bytesMayWait() { bytesSinceTick_ = true; }
  // Whether parallel polling goes back to back (the saved line-speed setting).
  bool lineSpeed() const { return lineSpeed_; }

  // PC_All_Query, TSBS_CycQuery and TSBS_OnceQuery. The first two return the box's check state
  // after the handler (unticked when the port is closed or the start was not confirmed).
  bool setParallelPolling(bool ticked);
  bool setCyclicQuery(bool ticked);
  void queryOnce();
  // TSBS_SeqNum entered: the table from the file, the boxes and the module-number list refreshed.
  void enterModuleNumberBox();
  // TeButton1 "Confirm"; true when saved, and the status line says how many modules were saved.
  // The line-speed box is saved with it, in ParaSeting.ini.
  bool saveSettings();
  // The line-speed box: in force at once, also while polling, and kept in ParaSeting.ini.
  void setLineSpeed(bool on);
  // TeButton3 "Auto GetAddress"; true when it started.
  bool startAutoAddressing();
  // Click on the picture of a slot: fills the detail dialog and returns true when the slot holds a
  // stored record (the window then shows the dialog modally).
  bool showDetail(int slot);

private:
  void apply(const telemetry::ControlChanges& changes);
  void syncInputs();
  telemetry::Inform inform();

  link::LinkStack& link_;
  const link::Clock& clock_;
  Dialogs& dialogs_;
  ViewState& view_;
  PollingBoxes& polling_;
  PollCounters& counters_;
  const SerialNumberList& serials_;
  std::filesystem::path settingsFile_;
  bool lineSpeed_ = false;
  std::optional<std::int64_t> lastTickMs_;
  bool bytesSinceTick_ = false; // a receive event since the last tick
  bool plainAnswerTold_ = false; // the information log has said why 0x83 answers are not stored
};

} // namespace bms::app
