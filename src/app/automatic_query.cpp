/*
 * Runs the single-mode automatic telemetry query against MainWindowState. setTicked starts or
 * stops a run and switches the blocking controls. tick resends the telemetry query while a run is
 * on and rereads the period each time. queryOnce sends the query a single time. The automaticQuery
 * flag and polling.autoQuery follow running_.
 */
#include "app/automatic_query.h"

#include <charconv>

#include "app/main_window_state.h"
#include "link/command_catalogue.h"

namespace bms::app {

int AutomaticQuery::intervalFor(std::string_view text) {
  int seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // A partial parse is rejected. For "2.5" parsing stops at the dot, so end is not the text's end
  // and 10000 ms comes back; "30" gives 30000.
  if (error != std::errc() || end != text.data() + text.size() || seconds < 1 || seconds > kMaxSeconds)
    return kDefaultIntervalMs;
  return seconds * 1000;
}

void AutomaticQuery::enableControls(bool enabled) {
  for (Control c : {Control::CbAutoQueryInterval, Control::TbSingleConvert, Control::BQuery, Control::TbLog,
                    Control::TbLoad, Control::TbSave})
    state_.view().control(c).enabled = enabled;
  state_.telemetry().controls.comSwitchEnabled = enabled;
}

bool AutomaticQuery::setTicked(bool ticked, const std::string& intervalText) {
  if (ticked) {
    if (!state_.linkState().sessionOpen) {
      state_.status().failure(link::message::kLoginFirst);
      ticked = false;
    } else {
      intervalMs_ = intervalFor(intervalText);
      running_ = true;
      state_.automaticQuery = true;
      enableControls(false);
    }
  }
  // A tick refused for lack of a session also lands here. The controls are re-enabled only when a
  // run was actually stopped, so unticking an idle box leaves them alone.
  if (!ticked) {
    const bool wasRunning = running_;
    running_ = false;
    state_.automaticQuery = false;
    if (wasRunning) enableControls(true);
  }
  state_.polling.autoQuery = ticked;
  return ticked;
}

void AutomaticQuery::tick(const std::string& intervalText) {
  if (!running_) return;
  intervalMs_ = intervalFor(intervalText);
  state_.session().sendBareQuery(link::cmd::kQueryTelemetry);
}

bool AutomaticQuery::queryOnce() { return state_.session().sendBareQuery(link::cmd::kQueryTelemetry); }

} // namespace bms::app
