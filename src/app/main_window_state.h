#pragma once
// The main window's state without its widgets: the flags and counters of the window, the link
// objects it owns, the three view switches (single/parallel, engineering, edition), start-up and
// close. The window binds its widgets to this object; the command-line tool and the tests drive it
// directly.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "app/app_folders.h"
#include "app/app_texts.h"
#include "app/calibration_wiring.h"
#include "app/charts_wiring.h"
#include "app/dialogs.h"
#include "app/disk_keeping.h"
#include "app/edition.h"
#include "app/serial_number_list.h"
#include "app/record_logging.h"
#include "app/telemetry_wiring.h"
#include "app/view_state.h"
#include "app/window_status.h"
#include "link/clock.h"
#include "link/link_stack.h"
#include "link/log_pane.h"
#include "link/private_profile.h"
#include "link/serial_port.h"

namespace bms::app {

namespace engineering {
inline constexpr std::string_view kSection = "Engineering"; // in ParaSeting.ini
inline constexpr std::string_view kPasswordKey = "Password";
// The password of the engineering view: the key's value, or the default when it is missing or empty.
std::string password(const link::PrivateProfile& settings);
} // namespace engineering

// The three polling check boxes. While any of them is ticked, or the automatic ADC query runs, the
// edition and engineering switches are refused.
struct PollingBoxes {
  bool allQuery = false;  // PC_All_Query: parallel polling
  bool cycQuery = false;  // TSBS_CycQuery: cyclic query of the selected serial number
  bool autoQuery = false; // CB_AutoQuery: single-module automatic query
  bool any() const { return allQuery || cycQuery || autoQuery; }
};

// Poll requests sent and given up, reported at close.
struct PollCounters {
  int sent = 0;
  int timeouts = 0;
};

// Start-up and close steps that other layers provide. Unset steps are skipped, except that an unset
// startPollTick counts as a tick that could not be created.
struct StartUpHooks {
  std::function<void()> loadPollSettings; // ParaRecord.dat into the module table and the settings page
  std::function<void()> connectDatabase;
  std::function<int()> startPollTick;     // the 10 ms tick; its id, 0 when it could not be created
  std::function<void(int id)> stopPollTick;
  std::function<std::optional<std::filesystem::path>()> capturePath; // the frame capture in progress
};

class MainWindowState {
public:
  MainWindowState(AppFolders folders, const link::Clock& clock, link::SerialPort& port, Dialogs& dialogs);
  MainWindowState(const MainWindowState&) = delete;
  MainWindowState& operator=(const MainWindowState&) = delete;

  StartUpHooks hooks;

  // Start-up, in order: folders and start view; port settings and serial-number list from
  // ParaSeting.ini; poll settings and database (hooks); TS_HisAlarm active and the
  // response wait cleared; Version.dat and the edition view; the poll tick ("创建精确定时任务失败"
  // when it cannot be created).
  void startUp();

  // TB_SingleConvert: to parallel mode, or back to single mode. Does nothing in engineering view.
  bool toggleSingleParallel();
  // To parallel mode: no question. Returns false when already parallel or in engineering view.
  bool toParallel();
  // Back to single mode after "Does it disconnect other modules?"; No changes nothing, Yes also
  // ends the session. Returns true when the mode changed.
  bool backToSingle();

  // Whether a polling box is ticked or the automatic ADC query runs: the view switches are refused.
  bool queryRunning() const { return polling.any() || calibration_.adcAutomaticQuery; }

  // M_ConvertEdition: refused while a query runs (queryRunning); otherwise asks for the password and, when the text is
  // the password exactly, turns the engineering view on or off. A wrong text or cancel changes
  // nothing and shows nothing. Does nothing in parallel mode.
  bool toggleEngineering();

  // CustomItem2 (1, "3U") and CustomItem3 (0, "BMS"): refused while a query runs.
  bool selectEdition(int edition);

  // The 10 ms poll tick (the window's precise timer calls it): poll scheduler, automatic addressing,
  // the trends' history.
  void pollTick();
  // A receive event of the port: the bytes go to the line's receiver; then, polling at line speed,
  // the next request leaves at once.
  void receive(std::span<const std::uint8_t> bytes);
  // The open port is a capture played back: its records are shown, never logged.
  bool replaying() const;
  // What the title and the status bar say. `line` is the port's condition (the window knows whether it
  // reconnects), `replayRecorded` when the replayed capture began, `replayEnded` whether it has
  // delivered all it holds.
  WindowFacts windowFacts(LineCondition line, std::string replayRecorded, bool replayEnded) const;
  // The replay has delivered all it recorded: polling stops, the status line says so and the
  // run-state panel marks the modules as at the end of the replay rather than lost.
  void endOfReplay();

  // About once a second (a window timer): rows waiting for the database server are forwarded.
  void databaseTick() {
    logging_.tick();
    if (diskKeeping_) diskKeeping_->tick();
  }

  // Close request and close: stop the poll tick ("delete timer fail" when it has no id), stop the
  // port, close the ADC log, append the information pane to the day's "信息.txt", the report of
  // polls sent and timed out to "外部信息.txt" (also shown on the status line), the communication
  // pane to "通信数据.txt", and write the serial-number list to ParaSeting.ini. A file that cannot be
  // written is skipped.
  void close();

  // Window fields (further ones live in the link state and the objects below).
  PollingBoxes polling;
  PollCounters counters;
  bool automaticQuery = false;    // single-module automatic query running
  int pollTickId = 0;             // 0: no tick was created

  bool parallelMode() const { return parallel_; }
  bool engineeringMode() const { return engineering_; }

  const AppFolders& folders() const { return folders_; }
  const link::Clock& clock() const { return clock_; }
  Dialogs& dialogs() { return dialogs_; }
  link::SerialPort& port() { return port_; }
  // The serial line, its logs (in the Info folder) and its session.
  link::LinkStack& linkStack() { return link_; }
  link::LinkState& linkState() { return link_.state; }
  const link::LinkState& linkState() const { return link_.state; }
  link::StatusLine& status() { return link_.status; }
  link::CommLog& commLog() { return link_.comm; }
  link::InfoLog& infoLog() { return link_.info; }
  link::Session& session() { return link_.session; }
  // The pane behind the day's "外部信息.txt"; the close report is added to it.
  link::LogPane& externalInfo() { return externalInfo_; }
  Edition& edition() { return edition_; }
  const Edition& edition() const { return edition_; }
  ViewState& view() { return view_; }
  const ViewState& view() const { return view_; }
  SerialNumberList& serialNumbers() { return serialNumbers_; }
  const SerialNumberList& serialNumbers() const { return serialNumbers_; }
  // Telemetry page, module table, run-state panel, poll scheduler, parallel settings, addressing.
  TelemetryWiring& telemetry() { return telemetry_; }
  const TelemetryWiring& telemetry() const { return telemetry_; }
  // CSV files and database in DataAccess, and the automatic-query grid of TS_AutoQuery.
  RecordLogging& recordLogging() { return logging_; }
  const RecordLogging& recordLogging() const { return logging_; }
  // Calibration page (coefficients, samples, fits, .kb files) and ADC page.
  CalibrationWiring& calibration() { return calibration_; }
  // Trends page and bus overview.
  ChartsWiring& charts() { return charts_; }
  const ChartsWiring& charts() const { return charts_; }

private:
  void report(int number);

  AppFolders folders_;
  const link::Clock& clock_;
  link::SerialPort& port_;
  Dialogs& dialogs_;

  link::LinkStack link_;
  link::LogPane externalInfo_;

  Edition edition_;
  ViewState view_;
  SerialNumberList serialNumbers_;
  bool parallel_ = false;
  bool engineering_ = false;
  TelemetryWiring telemetry_;
  RecordLogging logging_;
  CalibrationWiring calibration_;
  ChartsWiring charts_;
  std::unique_ptr<DiskKeeping> diskKeeping_; // from start-up on
};

} // namespace bms::app
