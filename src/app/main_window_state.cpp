/*
 * Holds the main window's state and runs its start-up, ticks, view switches and close. The
 * constructor builds the line stack and then the wiring objects that hold references into it, and
 * sets the default start-up hooks. `startUp` reads the settings file once and must run before the
 * ticks and receive events. `close` reverses it and writes the logs and the serial-number list.
 * The mode switches guard each other: engineering is refused in parallel mode and while a query
 * runs, and parallel mode is refused in engineering view.
 */
#include "app/main_window_state.h"

#include "link/colour.h"
#include "link/port_settings.h"

namespace bms::app {

namespace {
constexpr std::string_view kDefaultPassword = "qzkw";
} // namespace

std::string engineering::password(const link::PrivateProfile& settings) {
  const auto stored = settings.value(kSection, kPasswordKey);
  return stored && !stored->empty() ? *stored : std::string(kDefaultPassword);
}

// Members are built in declaration order, not in the order of this list. Each member handed to
// another (`link_`, `view_`, `polling`, `counters`, `serialNumbers_`) is declared earlier and so
// is built first. Keep that order when adding members, or references to objects not yet built are
// handed out.
MainWindowState::MainWindowState(AppFolders folders, const link::Clock& clock, link::SerialPort& port,
                                 Dialogs& dialogs)
    : folders_(std::move(folders)),
      clock_(clock),
      port_(port),
      dialogs_(dialogs),
      link_(port_, clock_, folders_.info()),
      edition_(folders_.versionFile(), dialogs_),
      telemetry_(link_, clock_, dialogs_, folders_, view_, polling, counters, serialNumbers_),
      logging_(folders_, clock_, link_.status, link_.info),
      calibration_(link_, clock_, folders_, [this] { return automaticQuery; }),
      charts_(telemetry_, link_.state, clock_, folders_) {
  // Default hooks; the window may replace them before `startUp`, which calls them only when set.
  // `connectDatabase` reads the settings file again at the time it runs.
  hooks.loadPollSettings = [this] { telemetry_.loadPollSettings(); };
  hooks.connectDatabase = [this] { logging_.connectDatabase(link::PrivateProfile(folders_.settingsFile())); };
  // Both flags are read through lambdas at each record, so later changes to `automaticQuery` or to
  // the open port take effect without attaching again.
  logging_.attach(telemetry_.routing, telemetry_.table, telemetry_.page, link_.state, [this] { return automaticQuery; },
                  [this] { return replaying(); });
  calibration_.attach(link_.dispatcher, telemetry_.routing, edition_);
}

void MainWindowState::startUp() {
  folders_.create();
  view_.applyStart();

  const link::PrivateProfile settings(folders_.settingsFile());
  if (settings.problem()) dialogs_.inform(*settings.problem());
  link_.state.portOpen = false;
  link_.session.settings = link::PortSettings::read(settings);
  serialNumbers_.load(settings);

  // `DiskKeeping` exists only from here on; `databaseTick` checks for null, so ticks before
  // start-up skip it. Its capture query answers nullopt when the window has set no `capturePath`
  // hook.
  diskKeeping_ = std::make_unique<DiskKeeping>(folders_.application(), link::readRetention(settings), clock_);
  diskKeeping_->note = [this](const std::string& line) { link_.info.note(line, link::colour::kFailure); };
  diskKeeping_->warn = [this](const std::string& text) { dialogs_.inform(link::Message::value(text)); };
  diskKeeping_->capture = [this] { return hooks.capturePath ? hooks.capturePath() : std::nullopt; };
  diskKeeping_->start();

  if (hooks.loadPollSettings) hooks.loadPollSettings();
  if (hooks.connectDatabase) hooks.connectDatabase();

  view_.setActivePage(Page::HisAlarm);
  link_.state.responseWait = 0;

  edition_.load();

  // An unset hook gives 0, the same as a failed tick, and `close` reads 0 as "no tick to stop".
  pollTickId = hooks.startPollTick ? hooks.startPollTick() : 0;
  if (pollTickId == 0) dialogs_.inform(text::kTickCreateFailed);
}

void MainWindowState::pollTick() {
  // The charts follow the line only while the port is open; `receive` does the same before the
  // bytes are handled.
  if (link_.state.portOpen) charts_.followLine(link_.session.settings.portName, replaying());
  telemetry_.pollTick();
  charts_.tick(parallel_, view_.activePage() == Page::Trends);
}

void MainWindowState::receive(std::span<const std::uint8_t> bytes) {
  if (link_.state.portOpen) charts_.followLine(link_.session.settings.portName, replaying());
  link_.inbound.onReceive(bytes);
  telemetry_.afterReceive();
}

bool MainWindowState::replaying() const { return link_.state.portOpen && isReplay(link_.session.settings.portName); }

WindowFacts MainWindowState::windowFacts(LineCondition line, std::string replayRecorded, bool replayEnded) const {
  WindowFacts f;
  f.port = link_.session.settings.portName;
  f.baud = link_.session.settings.baud;
  f.line = line;
  f.replayRecorded = std::move(replayRecorded);
  f.replayEnded = replayEnded;
  f.parallel = parallel_;
  f.lineSpeed = telemetry_.lineSpeed();
  f.multiPeriod = telemetry_.table.multiPeriod;
  f.polling = polling.allQuery;
  f.round = telemetry_.rounds.last();
  return f;
}

// Does nothing outside a replay. The run-state panel is given the table's received answers before
// parallel polling is switched off. The cyclic query is stopped too, and the message goes both to
// the status line and to the information log.
void MainWindowState::endOfReplay() {
  if (!replaying()) return;
  const link::Message message(status_text::kReplayEnded, replayFile(link_.session.settings.portName));
  const auto& table = telemetry_.table;
  if (polling.allQuery) {
    telemetry_.runState.endOfReplay(message, table.responseReceived);
    telemetry_.setParallelPolling(false);
  }
  if (polling.cycQuery) telemetry_.setCyclicQuery(false);
  link_.status.success(message);
  link_.info.note(message.text(), link::colour::kSuccess);
}

bool MainWindowState::toggleSingleParallel() {
  if (engineering_) return false; // the button is disabled in the engineering view
  return parallel_ ? backToSingle() : toParallel();
}

bool MainWindowState::toParallel() {
  if (parallel_ || engineering_) return false;
  parallel_ = true;
  // The login button is disabled showing "Login"; the session itself stays as it is.
  link_.session.setLoginButton(link::Session::loginFace());
  view_.applyParallel();
  return true;
}

// No leaves parallel mode on. Yes clears only the session flag and the login button; the port
// stays open.
bool MainWindowState::backToSingle() {
  if (!parallel_) return false;
  if (!dialogs_.askYesNo(text::kDisconnectQuestion)) return false;
  parallel_ = false;
  link_.state.sessionOpen = false;
  link_.session.setLoginButton(link::Session::loginFace());
  view_.applySingle();
  return true;
}

// The checks run in order: parallel mode refuses silently, a running query refuses with a status
// message, and only then is the password asked. The password is read from the settings file at
// each attempt, so an edit of the file counts without a restart.
bool MainWindowState::toggleEngineering() {
  if (parallel_) return false; // the menu item is hidden in parallel mode
  if (queryRunning()) {
    link_.status.failure(text::kPollingOn);
    return false;
  }
  const auto typed = dialogs_.inputSecret(text::kPasswordCaption, text::kPasswordPrompt);
  if (!typed) return false;
  if (*typed != engineering::password(link::PrivateProfile(folders_.settingsFile()))) return false;
  engineering_ = !engineering_;
  if (engineering_)
    view_.applyEngineeringOn();
  else
    view_.applyEngineeringOff();
  return true;
}

bool MainWindowState::selectEdition(int edition) { return edition_.select(edition, queryRunning(), link_.status); }

// Each call gives one line, the current time in 【】 brackets followed by the number. It is shown on
// the status line and kept in the external pane, which `close` writes out.
void MainWindowState::report(int number) {
  const std::string line = "【" + link::timeText(clock_.now()) + "】  " + std::to_string(number);
  link_.status.show(link::colour::kGreen, link::Message::value(line));
  externalInfo_.add(line, link::colour::kGreen);
}

// A zero id means no tick was created or it was already stopped, and that is reported instead.
void MainWindowState::close() {
  if (pollTickId != 0) {
    if (hooks.stopPollTick) hooks.stopPollTick(pollTickId);
    pollTickId = 0;
  } else {
    dialogs_.inform(text::kTickDeleteFailed);
  }

  // The port is closed before the logs close, so no new frames reach them while they flush.
  port_.close();
  link_.state.portOpen = false;
  calibration_.close(); // the ADC log of a run still on
  logging_.close();     // queued records written; what could not be is noted before the pane is saved

  link_.info.saveAndClear(); // appends only when the pane holds text

  // Two lines, the sent count and then the timeout count, added before the pane is appended to its
  // file and cleared.
  report(counters.sent);
  report(counters.timeouts);
  link_.files.append(link::log_file::kExternalInformation, externalInfo_.text());
  externalInfo_.clear();

  link_.comm.saveAndClear();

  // Read again so that settings written since start (port dialog) are kept.
  link::PrivateProfile settings(folders_.settingsFile());
  // Only the serial-number keys are written into the freshly read profile; the other keys keep
  // what the file holds.
  serialNumbers_.store(settings);
  settings.save();
}

} // namespace bms::app
