#pragma once
// Tells the user that a record log stopped working and that it works again, on the status line and
// in the information log, without flooding them: a failure is shown at most once a minute. A
// failure that comes back within the minute is held and shown when the minute is over if it still
// lasts; its recovery is shown only when the failure was (or when items were lost meanwhile).
//
// Belongs to the thread that owns the status line and the information log.

#include <cstdint>
#include <optional>
#include <string>

#include "link/clock.h"
#include "link/info_log.h"
#include "link/status_line.h"

namespace bms::recordlog {

class FailureReport {
public:
  static constexpr std::int64_t kIntervalMs = 60'000;

  FailureReport(const link::Clock& clock, link::StatusLine& status, link::InfoLog* info)
      : clock_(clock), status_(status), info_(info) {}

  // Writing stopped working: `status` for the status line, `note` for the information log.
  void failing(link::Message status, std::string note);
  // It works again; shown when the failure was shown, or when `mustShow`.
  void recovered(const link::Message& status, const std::string& note, bool mustShow);
  // Shows a failure held back by the limit once its minute is over.
  void poll();

  bool isFailing() const { return failing_; }

private:
  const link::Clock& clock_;
  link::StatusLine& status_;
  link::InfoLog* info_;
  bool failing_ = false;
  bool shown_ = false; // the current failure has been shown
  std::optional<std::int64_t> lastShownMs_;
  link::Message statusText_;
  std::string note_;
};

} // namespace bms::recordlog
