/*
 * Reconnects after the serial port is lost. portLost records what to restore and starts the retry
 * schedule. tick calls reopen when the schedule allows, and on success restores the session and
 * notes what resumed. The status line shows the seconds down, rewritten once per second, and
 * refused logs each distinct reason once.
 */
#include "app/link_recovery.h"

namespace bms::app {

void LinkRecovery::portLost(bool sessionWasOpen, int address, const link::Message& reason) {
  if (!enabled || !reopen) return;
  sessionWasOpen_ = sessionWasOpen;
  address_ = address;
  // These are reset together so that a new outage shows its count afresh and can note again a
  // reason already noted in an earlier outage.
  shownSecond_ = -1;
  refusal_.clear();
  schedule_.begin(clock_.monotonicMs());
  link_.info.note("Link to " + link_.session.settings.portName + " lost (" + reason.text() + "); reconnecting", link::colour::kFailure);
}

void LinkRecovery::stop() {
  if (!schedule_.active()) return;
  schedule_.stop();
  link_.status.failure(link::Message(BMS_TR("Reconnecting to %1 stopped"), link_.session.settings.portName));
  link_.info.note("Reconnecting to " + link_.session.settings.portName + " stopped by the user", link::colour::kFailure);
}

void LinkRecovery::refused(const std::string& why) {
  if (!schedule_.active() || why == refusal_) return;
  refusal_ = why;
  link_.info.note("Not reconnected to " + link_.session.settings.portName + ": " + why, link::colour::kFailure);
}

void LinkRecovery::tick() {
  if (!schedule_.active()) return;
  const std::int64_t now = clock_.monotonicMs();
  if (!schedule_.tryNow(now)) {
    showCount();
    return;
  }
  // A true result from reopen means the attempt did not succeed. The countdown goes on, and the
  // schedule decides when to try next.
  if (reopen()) {
    showCount();
    return;
  }
  const std::int64_t down = schedule_.succeeded(now);
  std::string resumed;
  if (sessionWasOpen_) {
    link_.state.selectedAddress = address_;
    // The saved address is selected before toggleLogin, so the session reopens with the module
    // that had it.
    link_.session.toggleLogin();
    resumed = "session with module " + std::to_string(address_);
  }
  for (const std::string& name : running ? running() : std::vector<std::string>{})
    resumed += (resumed.empty() ? "" : ", ") + name;
  link_.info.note("Link to " + link_.session.settings.portName + " back after " + link::durationText(down) +
                      "; resumed: " + (resumed.empty() ? "nothing was running" : resumed),
                  link::colour::kGreen);
}

void LinkRecovery::showCount() {
  const std::int64_t second = schedule_.downMs(clock_.monotonicMs()) / 1000;
  if (second == shownSecond_) return;
  shownSecond_ = second;
  link_.status.failure(link::Message(BMS_TR("Reconnecting to %1... %2 s"), link_.session.settings.portName, second));
}

} // namespace bms::app
