#pragma once
// The window's automatic reconnect. When the line vanishes while open and "Reconnect automatically"
// is set, the port is tried again every second from the tick, the status line counting the seconds;
// once it opens, the session is opened again to the module it was open to, and the information log
// says how long the link was down and what goes on. What was running (parallel polling, cyclic or
// automatic query, automatic ADC) stays ticked through the outage, its requests timing out and
// counted, so it carries on by itself once the line is back.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/clock.h"
#include "link/link_stack.h"
#include "link/reconnect_schedule.h"

namespace bms::app {

class LinkRecovery {
public:
  LinkRecovery(link::LinkStack& link, const link::Clock& clock) : link_(link), clock_(clock) {}

  // "Reconnect automatically" of ParaSeting.ini ([CommSeting] AutoReconnect, default 1).
  bool enabled = true;
  // Opens the same adapter again with the same settings (the session's openPort, finding the
  // adapter under its new name); an error text while it is not back.
  std::function<std::optional<link::Message>()> reopen;
  // The names of what runs now, for the log line ("parallel polling", ...).
  std::function<std::vector<std::string>()> running;

  // After the session has reported the port lost: `sessionWasOpen` and `address` as they were before.
  void portLost(bool sessionWasOpen, int address, const link::Message& reason);
  // From the poll tick: a try when one is due, and the status line's count.
  void tick();
  // The user stops trying (the tool-bar port button).
  void stop();
  // A try found a stranger in the line's place (another adapter under its name, a link left behind
  // that leads to another program's line): the information log says so once per reason and outage.
  void refused(const std::string& why);
  bool active() const { return schedule_.active(); }

private:
  void showCount();

  link::LinkStack& link_;
  const link::Clock& clock_;
  link::ReconnectSchedule schedule_;
  std::string refusal_; // the last refusal noted in this outage
  bool sessionWasOpen_ = false;
  int address_ = 0;
  std::int64_t shownSecond_ = -1;
};

} // namespace bms::app
