/*
 * Shows a failure at most once per kIntervalMs. failing() stores its texts and tries poll() at
 * once, and recovered() reports success only after a shown failure or when mustShow.
 */
#include "recordlog/failure_report.h"

#include "link/colour.h"

namespace bms::recordlog {

void FailureReport::failing(link::Message status, std::string note) {
  failing_ = true;
  shown_ = false;
  statusText_ = std::move(status);
  note_ = std::move(note);
  poll();
}

void FailureReport::poll() {
  if (!failing_ || shown_) return;
  const std::int64_t now = clock_.monotonicMs();
  // With no earlier showing, the failure appears at once; 20 s after the last showing, it waits 40
  // s more.
  if (lastShownMs_ && now - *lastShownMs_ < kIntervalMs) return;
  shown_ = true;
  lastShownMs_ = now;
  status_.failure(statusText_);
  if (info_) info_->note(note_, link::colour::kFailure);
}

void FailureReport::recovered(const link::Message& status, const std::string& note, bool mustShow) {
  if (!failing_) return;
  failing_ = false;
  if (!shown_ && !mustShow) return;
  shown_ = false;
  status_.success(status);
  if (info_) info_->note(note, link::colour::kGreen);
}

} // namespace bms::recordlog
