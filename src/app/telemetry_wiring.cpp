#include "app/telemetry_wiring.h"

#include <algorithm>

#include "app/main_window_state.h"
#include "link/message.h"
#include "telemetry/line_speed_setting.h"
#include "link/result_code.h"

namespace bms::app {

link::Message polling_hint::saved(int modules) {
  return link::Message(modules == 1 ? BMS_TR("%1 module saved for polling.") : BMS_TR("%1 modules saved for polling."),
                       modules);
}

std::string polling_hint::plainAnswer(int module) {
  return "Module " + std::to_string(module) +
         " answered the poll without its serial number (0x83): parallel polling stores only answers with the "
         "serial number (0x92), so its records are shown but not stored.";
}

TelemetryWiring::TelemetryWiring(link::LinkStack& link, const link::Clock& clock, Dialogs& dialogs,
                                 const AppFolders& folders, ViewState& view, PollingBoxes& polling,
                                 PollCounters& counters, const SerialNumberList& serials)
    : scheduler(link.state, link.session, table, runState, clock),
      pacer(scheduler, link.state),
      routing(link.state, table, runState, clock),
      settings(folders.pollRecordFile()),
      addressing(link.state, link.session),
      link_(link),
      clock_(clock),
      dialogs_(dialogs),
      view_(view),
      polling_(polling),
      counters_(counters),
      serials_(serials),
      settingsFile_(folders.settingsFile()) {
  routing.registerOn(link.dispatcher);
  routing.display = [this](const telemetry::TelemetryRecord& record, telemetry::TelemetrySource) {
    page.show(record, clock_.now(), view_.seqNumText());
    pageBars.show(record);
    pacer.recordShown();
  };
  routing.recordStored = [this](int slot, const telemetry::TelemetryRecord&) { pacer.recordStored(slot); };
  routing.noteCapacityRetention = [this](std::uint32_t retention) { page.noteCapacityRetention(retention); };

  scheduler.events.requestSent = [this](int slot, std::int64_t ms) {
    statistics.requestSent(slot, ms);
    rounds.requestSent(slot, ms);
    pacer.requestSent(slot, ms);
  };
  scheduler.events.timedOut = [this](int slot) {
    statistics.timedOut(slot);
    pacer.timedOut(slot);
  };
  routing.events.answerStored = [this](int slot, std::int64_t ms) {
    statistics.answerStored(slot, ms);
    rounds.answerStored(slot);
  };
  routing.events.badFrame = [this](int slot) { statistics.badFrame(slot); };
  routing.events.plainAnswer = [this](int slot) {
    statistics.plainAnswer(slot);
    if (plainAnswerTold_) return;
    plainAnswerTold_ = true;
    link_.info.note(polling_hint::plainAnswer(slot + 1), link::colour::kFailure);
  };

  auto earlier = std::move(link.inbound.onFrame);
  link.inbound.onFrame = [this, earlier = std::move(earlier)](std::span<const std::uint8_t> frame, int result) {
    if (earlier) earlier(frame, result);
    addressing.onFrame(frame, result);
    // An answer to polling refused for want of a session says what to do instead of only
    // "Fail for logout" on every answer.
    if (polling_.allQuery && result == link::result::kNotLoggedIn) link_.status.failure(polling_hint::kLogIn);
  };
  routing.watchFrames(link.inbound);

  addressing.clearSelection = [this] {
    settings.boxes.fill(false);
    table.presence.fill(0);
  };
  addressing.tickBox = [this](int box) {
    if (box >= 1 && box <= telemetry::ParallelSettings::kBoxes) settings.boxes[static_cast<std::size_t>(box - 1)] = true;
  };
  addressing.onFinished = [this](const link::Message& message) {
    foundModules = addressing.found();
    // The boxes are ticked, the table is not: polling needs the selection saved first.
    if (foundModules > 0) link_.status.success(polling_hint::kSaveFound);
    dialogs_.inform(message);
  };
}

telemetry::Inform TelemetryWiring::inform() {
  return [this](const link::Message& message) { dialogs_.inform(message); };
}

void TelemetryWiring::loadPollSettings() {
  settings.loadPollSettings(table, inform());
  lineSpeed_ = telemetry::readLineSpeed(link::PrivateProfile(settingsFile_));
  settings.lineSpeed = lineSpeed_;
}

void TelemetryWiring::syncInputs() {
  // At line speed the pacer sends every poll; the period never makes one due.
  scheduler.inputs.allQuery = polling_.allQuery && !lineSpeed_;
  scheduler.inputs.cycQuery = polling_.cycQuery;
  scheduler.inputs.multiPeriodText = settings.multiPeriodText;
  scheduler.inputs.singlePeriodText = settings.singlePeriodText;
  scheduler.inputs.moduleNumberText = view_.seqNumText();
}

void TelemetryWiring::pollTick() {
  syncInputs();
  const bool backToBack = lineSpeed_ && polling_.allQuery;
  // The time between two ticks is the window's wait for bytes: when none came (the window reads what
  // the port holds before the tick), the line was quiet since the previous tick.
  const std::int64_t now = clock_.monotonicMs();
  std::optional<std::int64_t> quietSince;
  if (!bytesSinceTick_ && lastTickMs_) quietSince = lastTickMs_;
  bytesSinceTick_ = false;
  lastTickMs_ = now;
  // Sent before the scheduler's step, a request's timer counts from this tick as the scheduler's own do.
  if (backToBack) {
    pacer.settleStale(now, quietSince);
    pacer.sendNextWhenSettled();
  }
  scheduler.tick();
  if (backToBack) pacer.sendNextWhenSettled(); // after a request given up in this tick
  counters_.sent = scheduler.state().sent;
  counters_.timeouts = scheduler.state().timeouts;
  addressing.tick(clock_.monotonicMs());
}

void TelemetryWiring::afterReceive() {
  bytesSinceTick_ = true;
  pacer.bytesArrived(clock_.monotonicMs());
  if (!lineSpeed_ || !polling_.allQuery) return;
  syncInputs();
  pacer.sendNextWhenSettled();
  counters_.sent = scheduler.state().sent;
}

void TelemetryWiring::apply(const telemetry::ControlChanges& c) {
  if (c.allQueryTicked) polling_.allQuery = *c.allQueryTicked;
  if (c.cycQueryTicked) polling_.cycQuery = *c.cycQueryTicked;
  const auto enable = [this](Control control, const std::optional<bool>& value) {
    if (value) view_.control(control).enabled = *value;
  };
  enable(Control::TbSingleConvert, c.singleConvertEnabled);
  enable(Control::PcAllQuery, c.allQueryEnabled);
  enable(Control::TsbsOnceQuery, c.onceQueryEnabled);
  enable(Control::TsbsCycQuery, c.cycQueryEnabled);
  enable(Control::TsbsSeqNum, c.seqNumEnabled);
  if (c.comSwitchEnabled) controls.comSwitchEnabled = *c.comSwitchEnabled;
  if (c.singlePeriodEnabled) controls.singlePeriodEnabled = *c.singlePeriodEnabled;
  if (c.settingsPageVisible) view_.setPageVisible(Page::PraSet, *c.settingsPageVisible);
  if (c.showRunState) {
    view_.setPageVisible(Page::RunState, true);
    view_.setActivePage(Page::RunState);
  }
}

bool TelemetryWiring::setParallelPolling(bool ticked) {
  // The box's new state reaches the tick only after the start question: ticks run while it is
  // open, and nothing may be polled before Yes.
  syncInputs();
  const auto changes =
      scheduler.setParallelPolling(ticked, [this](const link::Message& question) { return dialogs_.askYesNo(question); });
  polling_.allQuery = scheduler.inputs.allQuery;
  apply(changes);
  pacer.reset();
  if (polling_.allQuery) {
    statistics.reset();
    rounds.reset();
    plainAnswerTold_ = false;
    if (!table.anyPresent())
      link_.status.failure(polling_hint::kNothingToPoll);
    else if (!link_.state.sessionOpen)
      link_.status.failure(polling_hint::kLogIn);
  }
  return polling_.allQuery;
}

bool TelemetryWiring::setCyclicQuery(bool ticked) {
  polling_.cycQuery = ticked;
  syncInputs();
  const auto changes = scheduler.setCyclicQuery(ticked);
  polling_.cycQuery = scheduler.inputs.cycQuery;
  apply(changes);
  return polling_.cycQuery;
}

void TelemetryWiring::queryOnce() { scheduler.queryOnce(); }

void TelemetryWiring::enterModuleNumberBox() { moduleNumbers = settings.enterModuleNumberBox(table, inform()); }

bool TelemetryWiring::saveSettings() {
  const auto result = settings.save(table, link_.state, inform());
  if (result.applied) view_.setSeqNumText(result.moduleNumberText);
  if (!result.saved) return false;
  link_.status.success(polling_hint::saved(static_cast<int>(std::count(table.presence.begin(), table.presence.end(), 1))));
  setLineSpeed(settings.lineSpeed);
  return true;
}

void TelemetryWiring::setLineSpeed(bool on) {
  settings.lineSpeed = on;
  if (on != lineSpeed_) {
    lineSpeed_ = on;
    // The request out is followed by the scheduler's response timer either way; the pacer starts
    // afresh with the next one.
    pacer.reset();
    syncInputs();
  }
  // Read again so that what others wrote since start is kept.
  link::PrivateProfile stored(settingsFile_);
  telemetry::writeLineSpeed(stored, on);
  if (!stored.save())
    dialogs_.inform(
        link::Message(BMS_TR("Fail to write %1: the line-speed setting is not kept."), settingsFile_.filename().string()));
}

bool TelemetryWiring::startAutoAddressing() {
  return addressing.start([this](const link::Message& question) { return dialogs_.askYesNo(question); });
}

bool TelemetryWiring::showDetail(int slot) {
  if (slot < 0 || slot >= telemetry::kModuleSlots || !runState.canShowDetail(slot)) return false;
  const telemetry::ModuleRecord& record = table.record(slot);
  // The module's own answer names it; the stored list of serial numbers is the fallback.
  const std::string serial = !record.serial.empty() ? record.serial : serials_.entry(static_cast<std::size_t>(slot) + 1);
  detail.show(slot, record.values, record.recordTime, serial);
  detailBars.show(record.values);
  return true;
}

} // namespace bms::app
