#pragma once
// The automatic query of the selected address in single mode: the check box CB_AutoQuery switches
// Timer1 on and off, each tick of Timer1 takes its next interval from CB_AutoQueryInterval and sends
// the live-measurement query 0x03; B_Query sends that query once. While the automatic query runs,
// the controls that would disturb it are disabled and the other handlers refuse to act (they read
// MainWindowState::automaticQuery).

#include <string>
#include <string_view>

namespace bms::app {

class MainWindowState;

class AutomaticQuery {
public:
  static constexpr int kDefaultIntervalMs = 10000; // when the period text is not a whole number of seconds
  static constexpr int kMaxSeconds = 2147483;      // the longest period whose milliseconds fit an int

  explicit AutomaticQuery(MainWindowState& state) : state_(state) {}

  // CB_AutoQuery changed to `ticked`. Ticking needs a session ("Please login frist!" and the box
  // unticked otherwise); it starts Timer1 with the period of `intervalText`, sets the automatic-query
  // flag and disables CB_AutoQueryInterval, TB_SingleConvert, B_Query, TB_COMSwitch, TB_LOG, TB_Load
  // and TB_Save. Unticking stops Timer1, clears the flag and enables them again. Returns the box's
  // state afterwards.
  bool setTicked(bool ticked, const std::string& intervalText);

  // A tick of Timer1: the next interval from the text, then the query 0x03 to the selected address
  // (which says "Please login frist!" once the session has ended; the timer keeps running).
  void tick(const std::string& intervalText);

  // B_Query: the query 0x03 once.
  bool queryOnce();

  bool timerRunning() const { return running_; }
  int intervalMs() const { return intervalMs_; }

  // Seconds × 1000 for a whole number of seconds 1..kMaxSeconds, otherwise 10 s (an empty text, "2.5",
  // "abc", 0 — which would stop the timer for good — or a number too large for the timer).
  static int intervalFor(std::string_view text);

private:
  void enableControls(bool enabled);

  MainWindowState& state_;
  bool running_ = false;
  int intervalMs_ = kDefaultIntervalMs;
};

} // namespace bms::app
